/*
 * Saves what an edit is about to overwrite and later exchanges it with the live table or sample. A
 * stretch holds the samples that are out of the object (`other`) and the count of those standing
 * in their place (`present`). An exchange swaps the two sides, so the same routine serves undo and
 * redo, which have to alternate. The record is read before the edit but describes the object after
 * it, so its first exchange is an undo. Positions and lengths inside a record count 16-bit
 * samples.
 */
#include "core/document/EditRecord.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/model/FileMessages.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"

namespace {

constexpr std::size_t kSampleBytes = sizeof(std::int16_t);

std::size_t tableBytes(const Wavetable* table) { return table ? sizeof(Wavetable) + table->length : 0; }

// Reads the stretches the splices will change, and the length they leave.
void readStretches(EditRecord& record, const std::int16_t* samples, std::size_t length, std::size_t unit,
                   const std::vector<EditSplice>& splices) {
  std::size_t after = length;
  for (const EditSplice& splice : splices) {
    // Places are cut to the stored length, which also keeps a null `samples` with length 0 from
    // being read. With 100 samples and a unit of 1, a splice at 90 that removes 20 and inserts 5
    // saves only 10 samples and leaves 95.
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(splice.at, 0)) * unit, length);
    const std::size_t removed = std::min(static_cast<std::size_t>(std::max(splice.removed, 0)) * unit, length - at);
    StoredStretch stretch;
    stretch.at = at;
    stretch.present = static_cast<std::size_t>(std::max(splice.inserted, 0)) * unit;
    if (removed > 0) stretch.other.assign(samples + at, samples + at + removed);
    after = after - removed + stretch.present;
    record.stretches.push_back(std::move(stretch));
  }
  record.lengthAfter = after;
}

// The stretches in the order an exchange makes them.
std::vector<StoredStretch*> exchangeOrder(EditRecord& record, bool undo) {
  std::vector<StoredStretch*> order;
  for (StoredStretch& stretch : record.stretches) order.push_back(&stretch);
  // Splices run from the end towards the front, so undo has to start with the last one. Take a
  // removal at 80 followed by an insertion of 5 at 20: the first place now lies at 85, and only
  // taking out the 5 samples makes 80 right again.
  if (undo) std::reverse(order.begin(), order.end());
  return order;
}

// The longest the object gets while the stretches are exchanged in order.
std::size_t longestOnTheWay(std::size_t length, const std::vector<StoredStretch*>& order) {
  std::size_t longest = length;
  for (const StoredStretch* stretch : order) {
    // The end length alone would not do: 100 samples that first gain 30 and then lose 50 end at 80
    // but need room for 130.
    length = length - stretch->present + stretch->other.size();
    longest = std::max(longest, length);
  }
  return longest;
}

// Room for what each stretch gives up, made before anything changes.
bool makeRoom(const std::vector<StoredStretch*>& order, std::vector<std::vector<std::int16_t>>& taken) {
  try {
    taken.resize(order.size());
    // With these buffers sized here, exchangeStretches allocates nothing and cannot stop halfway.
    for (std::size_t i = 0; i < order.size(); ++i) taken[i].resize(order[i]->present);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Exchanges in storage with room for every length on the way; returns the
// new length. Samples freed at the end are zeroed, as the edits leave them.
std::size_t exchangeStretches(std::int16_t* samples, std::size_t length, const std::vector<StoredStretch*>& order,
                              std::vector<std::vector<std::int16_t>>& taken) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    StoredStretch& stretch = *order[i];
    std::int16_t* at = samples + stretch.at;
    std::copy_n(at, stretch.present, taken[i].begin());
    // The samples after the stretch move as one block, once the old ones are copied out and before
    // the new ones go in. With length 10, at 4, 2 present and 5 in `other`, the tail is 4 samples,
    // moved from 6 to 9, and the new length is 13.
    const std::size_t tail = length - stretch.at - stretch.present;
    std::memmove(at + stretch.other.size(), at + stretch.present, tail * kSampleBytes);
    std::copy(stretch.other.begin(), stretch.other.end(), at);
    const std::size_t newLength = length - stretch.present + stretch.other.size();
    if (newLength < length) std::fill(samples + newLength, samples + length, std::int16_t{0});
    length = newLength;
    stretch.present = stretch.other.size();
    stretch.other.swap(taken[i]);
  }
  return length;
}

}  // namespace

std::size_t EditRecord::bytes() const {
  std::size_t total = sizeof(EditRecord) + label.capacity();
  for (const StoredStretch& stretch : stretches)
    total += sizeof(StoredStretch) + stretch.other.capacity() * kSampleBytes;
  return total + tableBytes(table.get()) + tableBytes(speech.get());
}

// The table's length is in bytes, so 4096 bytes give 2048 samples; a table without data counts as
// 0 whatever its length says.
std::size_t storedLength(const Wavetable& table) { return table.data() ? table.length / kSampleBytes : 0; }

std::size_t storedLength(const Sample& sample) {
  return sample.channelCount > 0 && sample.channel16(0) ? static_cast<std::size_t>(sample.length) : 0;
}

EditRecord recordTableEdit(const Wavetable& table, const TableEdit& edit) {
  EditRecord record;
  record.label = edit.label;
  record.subject = EditSubject::WAVETABLE;
  record.fieldRun = edit.fieldRun;
  record.header = table.header;
  const auto unit = static_cast<std::size_t>(std::max(table.blockSize(), 0));
  readStretches(record, table.samples(), storedLength(table), unit, {edit.waves});
  return record;
}

EditRecord recordSampleEdit(const Sample& sample, const SampleEdit& edit) {
  EditRecord record;
  record.label = edit.label;
  record.subject = EditSubject::SAMPLE;
  // Only channel 0 is recorded, where a frame is one sample, hence the unit of 1.
  readStretches(record, storedLength(sample) ? sample.channel16(0) : nullptr, storedLength(sample), 1, edit.frames);
  return record;
}

// When makeRoom fails, both sides are as they were. When reserve fails, the headers are already
// swapped and the record no longer fits the table, so the caller has to drop it.
bool exchange(EditRecord& record, Wavetable& table, bool undo) {
  const std::vector<StoredStretch*> order = exchangeOrder(record, undo);
  std::vector<std::vector<std::int16_t>> taken;
  if (!makeRoom(order, taken)) return false;
  const std::size_t length = storedLength(table);
  std::swap(record.header, table.header);
  if (order.empty()) return true;
  // The header now counts the waves the table will hold: growing makes room for them.
  if (longestOnTheWay(length, order) * kSampleBytes > static_cast<std::size_t>(table.capacity()) &&
      table.reserve() != kWtrsOk)
    return false;
  table.length = static_cast<unsigned>(exchangeStretches(table.samples(), length, order, taken) * kSampleBytes);
  return true;
}

bool exchange(EditRecord& record, Sample& sample, bool undo) {
  const std::vector<StoredStretch*> order = exchangeOrder(record, undo);
  std::vector<std::vector<std::int16_t>> taken;
  if (!makeRoom(order, taken)) return false;
  const std::size_t length = storedLength(sample);
  const std::size_t longest = longestOnTheWay(length, order);
  if (longest > static_cast<std::size_t>(sample.capacity())) {
    // allocate() takes no size, so the length is raised just for the call. It goes back at once,
    // before the result is looked at, because the exchange still starts from the old count.
    sample.length = static_cast<int>(longest);
    const int code = sample.allocate();
    sample.length = static_cast<int>(length);
    if (code != kWavOk) return false;
  }
  // The channel pointer is fetched only now, since allocate() may have moved the storage.
  sample.length = static_cast<int>(exchangeStretches(sample.channel16(0), length, order, taken));
  return true;
}
