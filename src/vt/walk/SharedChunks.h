// A sequence whose elements live in fixed-size chunks that copies of the sequence share
// until one of them writes: the paths of a function walk copy their cells at every branch
// and change few of them before they meet again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace tarvex::vt::walk {

/// The number of the last write to an element of a sequence on this thread (see
/// `SharedChunks::sameWrite`), or of the last other change of a sequence's chunks (a slot
/// reset, a chunk added or dropped, a table made; see `SharedChunks::mark`).
/// Constant-initialized, so that a write reads the thread's own storage directly; 64 bits
/// never wrap.
inline constinit thread_local uint64_t sharedChunkWrites = 0;

/// Copying and moving cost a count: copies share the table of their chunks too, and the
/// first change of a shared table (a write, a new chunk, a shrink) copies the table alone,
/// counting each chunk once more. Reading (`operator[]`) never copies; the first `write` to
/// a chunk another copy still holds copies that chunk alone, so the reference it gives
/// belongs to this sequence only (a reference read before it may still show the shared
/// chunk). Tables and chunks are counted without atomics: a sequence and its copies stay on
/// one thread.
template <typename T, unsigned Shift = 2> class SharedChunks {
public:
  static constexpr size_t kChunk = size_t(1) << Shift;

  SharedChunks() = default;
  SharedChunks(std::initializer_list<T> items) { assign(items); }
  SharedChunks(const SharedChunks &other) : table_(other.table_), size_(other.size_) {
    if (table_)
      ++table_->refs;
  }
  SharedChunks(SharedChunks &&other) noexcept
      : table_(std::exchange(other.table_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  SharedChunks &operator=(const SharedChunks &other) {
    // Counted before this sequence lets its own go: `other` may be this sequence.
    Table *t = other.table_;
    size_t n = other.size_;
    if (t)
      ++t->refs;
    release();
    table_ = t;
    size_ = n;
    return *this;
  }
  SharedChunks &operator=(SharedChunks &&other) noexcept {
    if (this == &other)
      return *this;
    release();
    table_ = std::exchange(other.table_, nullptr);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  SharedChunks &operator=(std::initializer_list<T> items) {
    assign(items);
    return *this;
  }
  ~SharedChunks() { release(); }

  /// Exchanges the elements of two sequences: no table or chunk is counted or copied.
  void swap(SharedChunks &other) noexcept {
    std::swap(table_, other.table_);
    std::swap(size_, other.size_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  const T &operator[](size_t i) const { return table_->slots()[i >> Shift]->items[i & kMask]; }
  T &write(size_t i) {
    Chunk &c = own(i >> Shift);
    c.writes[i & kMask] = ++sharedChunkWrites;
    return c.items[i & kMask];
  }

  /// Whether element i of this sequence and of `other` (both that long) were left as they
  /// are by one and the same write, or are both value-initialized: then they are equal,
  /// though their chunks differ (a path that wrote another element of the chunk copied it).
  /// Every write is numbered on the thread, and a copied chunk keeps the numbers.
  bool sameWrite(size_t i, const SharedChunks &other) const {
    return table_->slots()[i >> Shift]->writes[i & kMask] ==
           other.table_->slots()[i >> Shift]->writes[i & kMask];
  }

  /// The number of the write that left element i as it is (0 for a value-initialized
  /// one): while it stays the same on a path, no write reached the element there.
  uint64_t writeNumber(size_t i) const { return table_->slots()[i >> Shift]->writes[i & kMask]; }

  /// Appends a value-initialized element that this sequence alone holds, as `resize` by one
  /// and `write` of the new element leave it (a new chunk is not shared with the others of
  /// value-initialized elements only, nor copied from one).
  T &appendWritten() {
    size_t k = size_ >> Shift;
    if (k == chunkCount()) {
      Chunk *c = newChunk();
      c->fresh = false;
      pushChunk(c);
      c->writes[size_ & kMask] = ++sharedChunkWrites;
      return c->items[size_++ & kMask];
    }
    // A slot no write reached holds a value-initialized element already.
    Chunk &c = own(k);
    size_t j = size_++ & kMask;
    if (c.writes[j])
      c.items[j] = T();
    c.writes[j] = ++sharedChunkWrites;
    return c.items[j];
  }

  void push_back(const T &item) {
    resize(size_ + 1);
    write(size_ - 1) = item;
  }

  /// New elements are value-initialized, as in a vector.
  void resize(size_t n) {
    if (n <= size_) {
      size_t keep = (n + kChunk - 1) >> Shift;
      if (chunkCount() > keep) {
        Table &t = ownTable();
        while (t.count > keep)
          unref(t.slots()[--t.count]);
        ++sharedChunkWrites;
      }
      size_ = n;
      return;
    }
    while (size_ < n) {
      size_t k = size_ >> Shift;
      if (k == chunkCount()) {
        // A new chunk holds value-initialized elements only: all share one until written.
        pushChunk(emptyChunk());
        size_ = std::min(n, (k + 1) << Shift);
        continue;
      }
      // Slots left behind by a shrink hold old elements; one no write reached holds a
      // value-initialized element already.
      if (size_t j = size_ & kMask; table_->slots()[k]->writes[j]) {
        Chunk &c = own(k);
        c.items[j] = T();
        c.writes[j] = 0;
        ++sharedChunkWrites;
      }
      ++size_;
    }
  }

  /// What a caller keeps of a sequence it scanned, to learn later that the scan would find
  /// the same: while the mark of this sequence (or of a copy) equals one taken before, on
  /// the same thread, no sequence was changed in between, and this one holds the same
  /// table, so the same chunks with the same elements, and their notes lost nothing.
  struct Mark {
    const void *table = nullptr;
    size_t size = 0;
    /// A default mark is taken before every change.
    uint64_t changes = ~uint64_t(0);
    bool operator==(const Mark &) const = default;
  };
  Mark mark() const { return {table_, size_, sharedChunkWrites}; }

  /// How many chunks hold the elements; element i lies in chunk i >> Shift.
  size_t chunkCount() const { return table_ ? table_->count : 0; }
  /// Whether chunk k is one and the same in both sequences (then so are its elements).
  bool sharesChunk(size_t k, const SharedChunks &other) const {
    return k < chunkCount() && k < other.chunkCount() && table_->slots()[k] == other.table_->slots()[k];
  }

  /// A small note a caller keeps about the elements of chunk k (what a scan of them
  /// found), 0 until set. Every write to the chunk clears it, and a copied chunk starts
  /// without one, so a note set while the chunk is shared (and so cannot change) holds
  /// until its elements change.
  uint16_t chunkNote(size_t k) const { return table_->slots()[k]->note; }
  void setChunkNote(size_t k, uint16_t note) const { table_->slots()[k]->note = note; }
  /// Whether chunk k holds value-initialized elements only, as made by `resize`, and was
  /// never written.
  bool freshChunk(size_t k) const { return table_->slots()[k]->fresh; }
  /// The elements of chunk k, all `kChunk` of them (slots past the end included).
  const std::array<T, kChunk> &chunkItems(size_t k) const { return table_->slots()[k]->items; }
  /// The numbers of the writes that left them as they are (see `sameWrite`).
  const std::array<uint64_t, kChunk> &chunkWrites(size_t k) const { return table_->slots()[k]->writes; }

  class Iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = const T &;
    using pointer = const T *;
    Iterator() = default;
    Iterator(const SharedChunks *owner, size_t index) : owner_(owner), index_(index) {}
    reference operator*() const { return (*owner_)[index_]; }
    pointer operator->() const { return &(*owner_)[index_]; }
    Iterator &operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const Iterator &other) const { return index_ == other.index_; }
    bool operator!=(const Iterator &other) const { return index_ != other.index_; }

  private:
    const SharedChunks *owner_ = nullptr;
    size_t index_ = 0;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size_}; }

private:
  static constexpr size_t kMask = kChunk - 1;
  struct Chunk {
    uint32_t refs = 1;
    uint16_t note = 0;
    bool fresh = false;
    std::array<T, kChunk> items{};
    /// The number of the write that left each element as it is; 0 for a value-initialized
    /// one, and only for one (slots past the end included; see `sameWrite`).
    std::array<uint64_t, kChunk> writes{};
  };

  /// Chunks released on this thread, kept for the next ones: a walk makes and drops
  /// chunks at every branch. The pool holds a reference to its chunk of value-initialized
  /// elements, so that every write to it copies it and it never changes.
  struct Pool {
    std::vector<Chunk *> free;
    Chunk *empty = nullptr;
    ~Pool() {
      for (Chunk *c : free)
        delete c;
      if (empty && --empty->refs == 0)
        delete empty;
    }
  };
  static constexpr size_t kPoolLimit = 256;
  static Pool &pool() {
    static thread_local Pool p;
    return p;
  }
  static Chunk *emptyChunk() {
    Pool &p = pool();
    if (!p.empty)
      p.empty = newChunk();
    ++p.empty->refs;
    return p.empty;
  }
  static Chunk *newChunk() {
    Pool &p = pool();
    if (p.free.empty())
      return new Chunk{1, 0, true};
    Chunk *c = p.free.back();
    p.free.pop_back();
    c->refs = 1;
    c->note = 0;
    c->fresh = true;
    c->items.fill(T());
    c->writes.fill(0);
    return c;
  }
  static Chunk *copyChunk(const Chunk &from) {
    Pool &p = pool();
    if (p.free.empty())
      return new Chunk{1, 0, false, from.items, from.writes};
    Chunk *c = p.free.back();
    p.free.pop_back();
    c->refs = 1;
    c->note = 0;
    c->fresh = false;
    c->items = from.items;
    c->writes = from.writes;
    return c;
  }

  /// The pointers to the chunks of a sequence, laid out right after the counts, so that
  /// an element is read through the table as directly as through a vector.
  struct alignas(Chunk *) Table {
    uint32_t refs;
    /// How many chunks the table holds, and has room for.
    uint32_t count;
    uint32_t capacity;
    /// Room for `kSmallestTable << sizeClass` chunks.
    uint32_t sizeClass;
    Chunk **slots() { return reinterpret_cast<Chunk **>(this + 1); }
  };
  /// Tables released on this thread, by size: room for 16, 32, ... chunks.
  static constexpr unsigned kTableSizes = 6;
  static constexpr uint32_t kSmallestTable = 16;
  struct TablePool {
    std::vector<Table *> free[kTableSizes];
    ~TablePool() {
      for (std::vector<Table *> &tables : free)
        for (Table *t : tables)
          ::operator delete(t);
    }
  };
  static TablePool &tablePool() {
    static thread_local TablePool p;
    return p;
  }
  static unsigned tableSize(uint32_t capacity) {
    unsigned s = 0;
    while ((kSmallestTable << s) < capacity)
      ++s;
    return s;
  }
  /// A table this sequence alone holds, with room for `capacity` chunks and none in it.
  static Table *newTable(uint32_t capacity) {
    unsigned s = tableSize(capacity);
    uint32_t room = kSmallestTable << s;
    Table *t;
    if (s < kTableSizes && !tablePool().free[s].empty()) {
      t = tablePool().free[s].back();
      tablePool().free[s].pop_back();
    } else {
      t = static_cast<Table *>(::operator new(sizeof(Table) + room * sizeof(Chunk *)));
    }
    t->refs = 1;
    t->count = 0;
    t->capacity = room;
    t->sizeClass = s;
    ++sharedChunkWrites;
    return t;
  }
  static void freeTable(Table *t) {
    unsigned s = t->sizeClass;
    if (s < kTableSizes && tablePool().free[s].size() < kPoolLimit)
      tablePool().free[s].push_back(t);
    else
      ::operator delete(t);
  }
  /// The table of this sequence, copied first while another sequence shares it (each of
  /// its chunks is then held once more).
  Table &ownTable() {
    if (table_->refs > 1) {
      Table *copy = newTable(table_->count);
      Chunk **from = table_->slots(), **to = copy->slots();
      for (uint32_t k = 0; k < table_->count; ++k)
        ++(to[k] = from[k])->refs;
      copy->count = table_->count;
      --table_->refs;
      table_ = copy;
    }
    return *table_;
  }
  /// Appends chunk `c` (held by this sequence) to the table.
  void pushChunk(Chunk *c) {
    if (!table_)
      table_ = newTable(kSmallestTable);
    Table &t = ownTable();
    if (t.count == t.capacity) {
      Table *larger = newTable(t.capacity * 2);
      std::copy(t.slots(), t.slots() + t.count, larger->slots());
      larger->count = t.count;
      freeTable(table_);
      table_ = larger;
    }
    table_->slots()[table_->count++] = c;
    ++sharedChunkWrites;
  }

  /// Chunk k, this sequence's own: only a shared table or chunk takes the call that copies.
  Chunk &own(size_t k) {
    Chunk *c = table_->slots()[k];
    if (table_->refs > 1 || c->refs > 1) [[unlikely]]
      c = copyShared(k);
    c->note = 0;
    c->fresh = false;
    return *c;
  }
  [[gnu::noinline]] Chunk *copyShared(size_t k) {
    Chunk *&c = ownTable().slots()[k];
    if (c->refs > 1) {
      Chunk *copy = copyChunk(*c);
      --c->refs;
      c = copy;
    }
    return c;
  }
  static void unref(Chunk *c) {
    if (--c->refs != 0)
      return;
    Pool &p = pool();
    if (p.free.size() < kPoolLimit)
      p.free.push_back(c);
    else
      delete c;
  }
  void release() {
    if (table_ && --table_->refs == 0) {
      for (uint32_t k = 0; k < table_->count; ++k)
        unref(table_->slots()[k]);
      freeTable(table_);
    }
    table_ = nullptr;
    size_ = 0;
  }
  void assign(std::initializer_list<T> items) {
    release();
    for (const T &item : items)
      push_back(item);
  }

  /// None while the sequence holds no chunk.
  Table *table_ = nullptr;
  size_t size_ = 0;
};

} // namespace tarvex::vt::walk
