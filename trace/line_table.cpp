/*
 * Owns a calloc'd array of TLineRow and, for large tables, a background thread that touches pages
 * ahead of the writer. Create frees any earlier table, allocates zeroed rows and starts a
 * TPrefaultThread over the part expected to be written. Clear stops and joins that thread before
 * freeing the memory it walks. Copies build a new table of the same row count and copy the rows
 * byte for byte. Moves and swaps hand over the rows and the thread together.
 */
#include "trace/line_table.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>

#include "platform/page_prefault.h"

namespace kerflow {

// Rows are plain numbers: zeroed memory is a table of zero rows.
static_assert(std::is_trivially_copyable_v<TLineRow>);

// Below this the faults cost less than a thread.
constexpr std::size_t kPrefaultFrom = std::size_t{8} << 20;
// Pages are touched in 1 MiB chunks, so a stop request is seen after at most one chunk.
constexpr std::size_t kPrefaultStep = std::size_t{1} << 20;

class TPrefaultThread {
 public:
  // stop_ is declared before thread_, so it is initialised before the new thread can read it.
  TPrefaultThread(void* begin, std::size_t bytes)
      : thread_(
            [this, begin, bytes] { Run(static_cast<char*>(begin), bytes); }) {}
  // The join waits for the chunk in progress, so no thread still touches the rows once this object
  // is gone.
  ~TPrefaultThread() {
    stop_.store(true, std::memory_order_relaxed);
    thread_.join();
  }

 private:
  void Run(char* begin, std::size_t bytes) {
    for (std::size_t done = 0; done < bytes; done += kPrefaultStep) {
      if (stop_.load(std::memory_order_relaxed)) return;
      const std::size_t step =
          bytes - done < kPrefaultStep ? bytes - done : kPrefaultStep;
      PrefaultForWriting(begin + done, step);
    }
  }

  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Any earlier table is released first, and zero rows leave the table empty with no allocation.
void TLineTable::Create(std::size_t rows, std::size_t rows_to_be_written) {
  Clear();
  if (rows == 0) return;
  // calloc hands large blocks over fresh from the system, already zero,
  // without writing them.
  rows_ = static_cast<TLineRow*>(std::calloc(rows, sizeof(TLineRow)));
  if (rows_ == nullptr) throw std::bad_alloc();
  count_ = rows;
  // Only rows that will be written are prefaulted, never more than the table holds.
  const std::size_t bytes =
      (rows_to_be_written < rows ? rows_to_be_written : rows) *
      sizeof(TLineRow);
  if (bytes >= kPrefaultFrom) {
    try {
      prefault_ = std::make_unique<TPrefaultThread>(rows_, bytes);
    } catch (const std::system_error&) {
      // No thread to spare: the pages come as rows are written.
    }
  }
}

void TLineTable::Clear() {
  // The thread is stopped before the memory it walks is freed; reversing these two steps would let
  // it touch freed pages.
  prefault_.reset();
  std::free(rows_);
  rows_ = nullptr;
  count_ = 0;
}

TLineTable::TLineTable() = default;
TLineTable::TLineTable(const TLineTable& other) { *this = other; }
TLineTable::TLineTable(TLineTable&& other) noexcept { Swap(other); }
TLineTable::~TLineTable() { Clear(); }

TLineTable& TLineTable::operator=(TLineTable&& other) noexcept {
  // The old contents move into the local table and are destroyed when it goes out of scope.
  TLineTable gone;
  gone.Swap(*this);
  Swap(other);
  return *this;
}

void TLineTable::Swap(TLineTable& other) noexcept {
  std::swap(rows_, other.rows_);
  std::swap(count_, other.count_);
  // The thread holds a pointer to the rows, not to the table, so it stays valid when it moves with
  // them.
  std::swap(prefault_, other.prefault_);
}

TLineTable& TLineTable::operator=(const TLineTable& other) {
  if (this == &other) return *this;
  // The copy gets fresh zeroed rows and is then overwritten with the source's rows.
  Create(other.count_);
  if (count_ > 0) std::memcpy(rows_, other.rows_, count_ * sizeof(TLineRow));
  return *this;
}

}  // namespace kerflow
