// Damaged records end in a false result or a StreamError, never a crash or a huge
// allocation: every byte of every record of a rich game is overwritten in turn.
#include <gtest/gtest.h>

#include <functional>

#include "resources/Resource_Fixture.h"

namespace bk {
namespace {

TEST(Corrupt, EveryRecordSurvivesEachOfItsBytesOverwritten) {
  // The records taken below come from the game that test::RichGame builds; res refers into it, so
  // it must outlive every lambda.
  GameFile game = test::RichGame();
  const GameResources& res = game.resources;
  struct Record {
    const char* name;
    std::function<void(CStream&)> write;
    std::function<void(CStream&)> read;
  };
  // plain makes a writer that calls the record's own Write. It holds a reference to the record,
  // which stays valid while game lives.
  auto plain = [](const auto& record) { return [&record](CStream& s) { record.Write(s); }; };
  // Each reader reads into a new empty record, so nothing from one damaged read reaches the next.
  // A room's read is given the background and object tables.
  const Record records[] = {
      {"sound", plain(*res.sounds.Get(1)), [](CStream& s) { CSound().Read(s); }},
      {"sprite", plain(*res.sprites.Get(0)), [](CStream& s) { CSprite().Read(s); }},
      {"background", plain(*res.backgrounds.Get(0)), [](CStream& s) { CBackground().Read(s); }},
      {"path", plain(*res.paths.Get(0)), [](CStream& s) { CPath().Read(s); }},
      {"font", plain(*res.fonts.Get(0)), [](CStream& s) { CFont().Read(s); }},
      {"time line", plain(*res.timelines.Get(0)), [](CStream& s) { CTimeLine().Read(s); }},
      {"object", plain(*res.objects.Get(2)), [](CStream& s) { CObject().Read(s); }},
      {"room", plain(*res.rooms.Get(0)),
       [&res](CStream& s) { CRoom().Read(s, res.backgrounds, res.objects); }},
      {"included file", plain(res.included_files[0]), [](CStream& s) { CDataFile().Read(s); }},
      {"extension package", [&res](CStream& s) { WriteExtensionPackage(s, res.extensions[0]); },
       [](CStream& s) {
         CExtensionPackage p;
         ReadExtensionPackage(s, p);
       }},
  };
  for (const Record& r : records) {
    CStream good;
    r.write(good);
    // Each byte of the good encoding is set in turn to 0x00, 0x01, 0x7F, 0x80 and 0xFF. Every read
    // uses a new stream made from the good bytes, so only one byte differs from the good encoding.
    for (size_t at = 0; at < good.Size(); ++at) {
      for (uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        CStream bad(good.Bytes());
        bad.Data()[at] = value;
        try {
          // A StreamError is an accepted end. Any other exception escapes and fails the test, and
          // a crash stops it.
          r.read(bad);
        } catch (const StreamError&) {
        }
      }
    }
    // Reads also face the encoding cut short to its first 0, 3, 6 and so on bytes.
    for (size_t cut = 0; cut < good.Size(); cut += 3) {
      CStream shorter(good.Data(), cut);
      try {
        r.read(shorter);
      } catch (const StreamError&) {
      }
    }
  }
  // Reaching here means every damaged read ended in a return or a StreamError.
  SUCCEED();
}

}  // namespace
}  // namespace bk
