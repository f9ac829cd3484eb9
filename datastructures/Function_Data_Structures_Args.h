// Argument helpers shared by the data structure function files.
#pragma once

#include "datastructures/Function_Data_Structures.h"
#include "script/Code_Error.h"

namespace bk::ds {

inline RDataStructures& Data(const RFunctionCall& c) {
  return *static_cast<RDataStructures*>(c.data);
}
inline double Precision(const RFunctionCall& c) {
  return Data(c).precision;
}
inline int32_t ArgI(const RFunctionCall& c, int i) {
  return RoundInt32(c.args[i].Real());
}
inline double Arg(const RFunctionCall& c, int i) {
  return c.args[i].Real();
}

// The structure named by argument i, or null after showing the error.
template <class T>
T* Find(const RFunctionCall& c, const CDS_Table<T>& table, int i = 0) {
  T* item = table.Get(ArgI(c, i));
  if (!item) ReportActionError(c.state, kMsgDataStructureMissing, false);
  return item;
}

}  // namespace bk::ds
