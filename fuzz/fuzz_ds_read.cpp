// libFuzzer target: any text read as each kind's text form either leaves the structure as
// it was or gives a structure that works (searches, extremes, writing) and writes a text
// that reads back to the same text. The input is tried both as the text itself and
// rendered as hexadecimal, so the fuzzer reaches the records behind the hex layer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "datastructures/DS_Grid.h"
#include "datastructures/DS_Map.h"
#include "datastructures/DS_Priority.h"
#include "datastructures/DS_Sequences.h"
#include "datastructures/Support_Data_Structures.h"

namespace {

template <class T>
void Check(T& fresh, std::string_view text) {
  const std::string before = fresh.Write();
  if (!fresh.Read(text)) {
    if (fresh.Write() != before) std::abort();
    return;
  }
  const std::string written = fresh.Write();
  T again = fresh;
  if (!again.Read(written) || again.Write() != written) std::abort();
}

void TryAll(std::string_view text) {
  bk::CDS_Stack stack;
  Check(stack, text);
  bk::CDS_Queue queue;
  Check(queue, text);
  queue.Dequeue();
  queue.Enqueue(bk::RValue(1.0));
  bk::CDS_List list;
  Check(list, text);
  list.Sort(true, bk::kDefaultPrecision);
  bk::CDS_Map map(8);
  Check(map, text);
  map.Add(bk::RValue(0.5), bk::RValue("v"), bk::kDefaultPrecision);
  map.Delete(bk::RValue("a"), bk::kDefaultPrecision);
  (void)map.FindNext(bk::RValue(1.0), bk::kDefaultPrecision);
  bk::CDS_Priority priority;
  Check(priority, text);
  while (priority.Size() > 0) priority.DeleteAt(priority.MinPosition(bk::kDefaultPrecision));
  bk::CDS_Grid grid(1, 1);
  Check(grid, text);
  grid.ApplyRegion(bk::EGridOp::kAdd, grid.Region(0, 0, 3, 3), bk::RValue(1.0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TryAll(text);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string rendered;
  rendered.reserve(2 * size);
  for (uint8_t b : std::string_view(reinterpret_cast<const char*>(data), size)) {
    rendered += kDigits[b >> 4];
    rendered += kDigits[b & 15];
  }
  TryAll(rendered);
  return 0;
}
