// Registration of the user-interface family's functions: the dialogs and message settings,
// the splash screens, game information and videos, and the highscore table.
#pragma once

namespace bk {

class ScriptState;
class CDialogFamily;

void RegisterDialogFunctions(ScriptState& script, CDialogFamily* family);
void RegisterSplashFunctions(ScriptState& script, CDialogFamily* family);
void RegisterScoreFunctions(ScriptState& script, CDialogFamily* family);

}  // namespace bk
