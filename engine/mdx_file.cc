/*
 * Keeps one multiple-index file open: its fixed header holding the tag table and a binary tree
 * over tag names, plus a cache of index nodes. Nodes at even blocks live in chunks of kChunkNodes
 * addressed by block / 2, each with loaded and dirty bit masks; nodes at odd blocks get separate
 * copies in odd_. Load fills misses with read-ahead, MutableNode and NewNode record changed blocks
 * in dirty_, and Flush writes them back in block order and then the header. WriteBlocks bypasses
 * the cache, and Refresh patches clean cached copies to match. Chunk memory goes back to a
 * process-wide pool on DropNodes and is reused by the next file opened.
 */
#include "engine/mdx_file.h"
#include "engine/error_codes.h"

#include <algorithm>
#include <cstring>

#include "support/codepage.h"

namespace sv {

using namespace mdx;

namespace {

// Entry 0 is the anchor that holds the tree root; tag entries start at 1.
uint8_t* EntryAt(uint8_t* header, int i) { return header + kTagTableOffset + kTagEntrySize * i; }
const uint8_t* EntryAt(const uint8_t* header, int i) {
  return header + kTagTableOffset + kTagEntrySize * i;
}

// Block numbers count kBlockUnit units, so a node of kBlockSize bytes spans two numbers and an
// odd-numbered node overlaps its even neighbours.
uint64_t BlockOffset(uint32_t block) { return static_cast<uint64_t>(block) * kBlockUnit; }

// Node memory of closed files, kept for the next one (up to 64 MiB): the
// first touch of fresh memory can cost more than the read that fills it,
// and indexes are closed and opened again by every rebuild.
constexpr size_t kPoolChunks = 1024;
// Never destroyed: a work area closed at program exit still gives its memory
// back here.
std::vector<std::unique_ptr<uint8_t[]>>& ChunkPool() {
  // Made with new and never deleted, so the pool outlives every static object destroyed at program
  // exit.
  static auto* pool = new std::vector<std::unique_ptr<uint8_t[]>>();
  return *pool;
}

// The bits first .. last - 1 of a chunk's mask.
uint64_t SlotBits(uint32_t first, uint32_t last) {
  // first 3 and last 5 give 0x1F & ~0x07 = 0x18, bits 3 and 4; a last of 64 or more gives every
  // bit from first up, avoiding a shift by 64.
  const uint64_t below_last = last >= 64 ? ~uint64_t{0} : (uint64_t{1} << last) - 1;
  return below_last & ~((uint64_t{1} << first) - 1);
}

}  // namespace

int MdxFile::Create(const std::string& path, std::string_view table_base_name,
                    const uint8_t date[3]) {
  // Any previous file is closed and its nodes dropped without writing pending changes.
  file_.Close();
  DropNodes();
  path_ = path;
  int code = file_.Open(path, SysFile::Mode::kCreateOrTruncate);
  if (code != 0) return code;
  // The zeroed header starts with no tags in use and an empty tag table and tree.
  std::memset(header_, 0, sizeof header_);
  header_[kVersionOffset] = kVersion;
  std::memcpy(header_ + kCreatedOffset, date, 3);
  std::memcpy(header_ + kUpdatedOffset, date, 3);
  // Longer names are cut to kMaxTableName bytes, each upper-cased.
  const size_t n = std::min(table_base_name.size(), kMaxTableName);
  for (size_t i = 0; i < n; ++i) {
    header_[kTableNameOffset + i] = AnsiUpper(static_cast<uint8_t>(table_base_name[i]));
  }
  Put16(header_ + kBlockUnitsOffset, kUnitsPerBlock);
  Put16(header_ + kBlockBytesOffset, kBlockSize);
  header_[kProductionOffset] = 1;
  header_[kEntryCountOffset] = kEntryCount;
  header_[kEntrySizeOffset] = kTagEntrySize;
  code = file_.WriteAt(0, header_, sizeof header_);
  if (code != 0) return code;
  // The header is already on disk, so it is not marked changed, and the first allocated block
  // starts at the first whole unit past it.
  size_ = kFileHeaderSize;
  header_changed_ = false;
  return 0;
}

int MdxFile::Open(const std::string& path) {
  file_.Close();
  DropNodes();
  path_ = path;
  int code = file_.Open(path, SysFile::Mode::kOpenExisting);
  if (code != 0) return code;
  int64_t size = 0;
  code = file_.Size(&size);
  if (code != 0) return code;
  size_ = static_cast<uint64_t>(size);
  // Each check in turn (size, read length, block size, tag count) answers kCorruptIndex on
  // failure.
  if (size_ < kMinFileSize) return err::kCorruptIndex;
  size_t got = 0;
  code = file_.ReadAt(0, header_, sizeof header_, &got);
  if (code != 0) return code;
  if (got != sizeof header_) return err::kCorruptIndex;
  if (Get16(header_ + kBlockBytesOffset) != kBlockSize) return err::kCorruptIndex;
  if (TagsInUse() > kMaxTags) return err::kCorruptIndex;
  header_changed_ = false;
  return 0;
}

TagEntry MdxFile::Entry(int i) const {
  TagEntry e;
  // Numbers outside 1..kMaxTags give an empty TagEntry; the count in use is not checked here.
  if (i < 1 || i > kMaxTags) return e;
  const uint8_t* p = EntryAt(header_, i);
  e.header_block = Get32(p + kEntryHeaderBlock);
  const char* name = reinterpret_cast<const char*>(p + kEntryName);
  // strnlen caps the name for an entry whose name fills its field with no terminating zero.
  e.name.assign(name, strnlen(name, kMaxTagName));
  e.key_type = static_cast<char>(p[kEntryKeyType]);
  return e;
}

int MdxFile::FindEntry(std::string_view upper_name) const {
  for (int i = 1; i <= TagsInUse(); ++i) {
    if (Entry(i).name == upper_name) return i;
  }
  return 0;
}

int MdxFile::AddEntry(std::string_view name, uint32_t header_block, char key_type) {
  std::string upper;
  // The name is upper-cased and cut before both lookup and storage, so "abc" replaces an existing
  // "ABC".
  for (size_t i = 0; i < std::min(name.size(), kMaxTagName); ++i) {
    upper.push_back(static_cast<char>(AnsiUpper(static_cast<uint8_t>(name[i]))));
  }
  int used = TagsInUse();
  if (int old = FindEntry(upper); old != 0) {
    // Removal moves the last entry into the freed slot and clears the last, keeping entries
    // 1..used contiguous; the moved tag's number changes.
    if (old != used) std::memcpy(EntryAt(header_, old), EntryAt(header_, used), kTagEntrySize);
    std::memset(EntryAt(header_, used), 0, kTagEntrySize);
    --used;
  }
  // A removal always frees a slot, so this only triggers on a full table with no same-named tag,
  // which is left unchanged.
  if (used >= kMaxTags) return 0;
  const int i = used + 1;
  uint8_t* p = EntryAt(header_, i);
  std::memset(p, 0, kTagEntrySize);
  Put32(p + kEntryHeaderBlock, header_block);
  std::memcpy(p + kEntryName, upper.data(), upper.size());
  p[kEntryMarker] = kEntryMarkerValue;
  p[kEntryKeyType] = static_cast<uint8_t>(key_type);
  // Writing the count as i covers both the plain append and the replace.
  Put16(header_ + kTagsInUseOffset, static_cast<uint16_t>(i));
  // The tree is rebuilt from scratch because the entry move can change which entry sits where.
  RebuildTagTree();
  MarkHeader();
  return i;
}

void MdxFile::RebuildTagTree() {
  const int used = TagsInUse();
  for (int i = 1; i <= used; ++i) {
    uint8_t* p = EntryAt(header_, i);
    p[kEntryLeft] = p[kEntryRight] = p[kEntryParent] = 0;
  }
  uint8_t* anchor = EntryAt(header_, 0);
  anchor[kEntryLeft] = anchor[kEntryParent] = 0;
  // Entry 1 is always the root; the rest are inserted in entry order.
  anchor[kAnchorRoot] = used > 0 ? 1 : 0;
  for (int i = 2; i <= used; ++i) {
    uint8_t* p = EntryAt(header_, i);
    int at = 1;
    for (;;) {
      uint8_t* q = EntryAt(header_, at);
      // Only kTreeNameCompare name bytes are compared and ties go right: with entries "B", "A",
      // "C", A becomes B's left child and C its right, both with parent 1.
      const bool left = std::memcmp(p + kEntryName, q + kEntryName, kTreeNameCompare) < 0;
      uint8_t& child = q[left ? kEntryLeft : kEntryRight];
      if (child == 0) {
        child = static_cast<uint8_t>(i);
        p[kEntryParent] = static_cast<uint8_t>(at);
        break;
      }
      at = child;
    }
  }
}

uint32_t MdxFile::AllocateBlock() {
  // size_ is rounded up to whole units, so the block can be odd when the file ends mid-block;
  // size_ counts the block as used before any byte of it is written.
  const uint32_t block = static_cast<uint32_t>((size_ + kBlockUnit - 1) / kBlockUnit);
  size_ = BlockOffset(block) + kBlockSize;
  return block;
}

// Reads go straight to the file and neither consult nor fill the node cache.
int MdxFile::ReadBlocks(uint32_t block, uint8_t* out, size_t n, size_t* got) const {
  return file_.ReadAt(static_cast<int64_t>(BlockOffset(block)), out, n, got);
}

int MdxFile::WriteBlocks(uint32_t block, const uint8_t* data, size_t n) {
  const int code = file_.WriteAt(static_cast<int64_t>(BlockOffset(block)), data, n);
  if (code == 0) {
    size_ = std::max(size_, BlockOffset(block) + n);
    // The file has changed under the cache, so clean cached copies are brought up to date; dirty
    // ones keep their pending bytes, which Flush writes over these later.
    Refresh(BlockOffset(block), data, n);
  }
  return code;
}

void MdxFile::Refresh(uint64_t offset, const uint8_t* data, size_t n) {
  if (n == 0) return;
  const uint64_t end = offset + n;
  // Copies the part of [offset, end) that falls on the node at `at`.
  auto copy_into = [&](uint8_t* node, uint64_t at) {
    const uint64_t from = std::max(offset, at);
    const uint64_t to = std::min(end, at + kBlockSize);
    if (from < to) std::memcpy(node + (from - at), data + (from - offset), to - from);
  };
  // slot * kBlockSize is the file offset of block 2 * slot, so this walks every even-block node
  // overlapping [offset, end).
  for (uint64_t slot = offset / kBlockSize; slot * kBlockSize < end; ++slot) {
    const size_t c = slot / kChunkNodes;
    // Later slots fall in later chunks, none of which exist, so the walk can stop.
    if (c >= chunks_.size()) break;
    Chunk& chunk = chunks_[c];
    const uint64_t bit = SlotBits(slot % kChunkNodes, slot % kChunkNodes + 1);
    if ((chunk.loaded & bit) && !(chunk.dirty & bit)) {
      copy_into(chunk.Node(slot % kChunkNodes), slot * kBlockSize);
    }
  }
  // Every clean odd node is tried, since any of them may overlap the written range.
  for (auto& [odd_block, node] : odd_) {
    if (!node->dirty) copy_into(node->data, BlockOffset(odd_block));
  }
}

void MdxFile::DropNodes() {
  auto& pool = ChunkPool();
  for (Chunk& chunk : chunks_) {
    // At most kPoolChunks chunks are kept; the rest are freed when chunks_ is cleared.
    if (chunk.data && pool.size() < kPoolChunks) pool.push_back(std::move(chunk.data));
  }
  chunks_.clear();
  odd_.clear();
  dirty_.clear();
}

MdxFile::Chunk& MdxFile::ChunkOf(uint32_t slot) {
  const size_t c = slot / kChunkNodes;
  if (c >= chunks_.size()) chunks_.resize(c + 1);
  if (!chunks_[c].data) {
    // Node bytes are only read once they are loaded or made, so neither
    // memory from the pool nor plain new needs clearing.
    auto& pool = ChunkPool();
    if (!pool.empty()) {
      chunks_[c].data = std::move(pool.back());
      pool.pop_back();
    } else {
      chunks_[c].data.reset(new uint8_t[kChunkNodes * kBlockSize]);
    }
  }
  return chunks_[c];
}

uint8_t* MdxFile::Load(uint32_t block, NodeFault* fault) {
  *fault = NodeFault::kNone;
  if (block == 0) {
    *fault = NodeFault::kZero;
    return nullptr;
  }
  // Blocks below kFirstFreeBlock lie in the file header; a node must end within size_, which also
  // counts allocated but unwritten blocks.
  if (block < kFirstFreeBlock || BlockOffset(block) + kBlockSize > size_) {
    *fault = NodeFault::kOutsideFile;
    return nullptr;
  }
  if (block & 1) {
    uint8_t* node = LoadOdd(block);
    if (node == nullptr) *fault = NodeFault::kReadError;
    return node;
  }
  const uint32_t slot = block / 2;
  Chunk& chunk = ChunkOf(slot);
  const uint32_t first = slot % kChunkNodes;
  if (chunk.loaded >> first & 1) return chunk.Node(first);
  // The run goes on over nodes not yet held, inside the chunk and the file.
  const uint64_t base = static_cast<uint64_t>(slot - first) * kBlockSize;
  // A miss at position 60 of a chunk reads at most positions 60 to 63, because the limit is the
  // chunk's end, not 60 + kReadAhead.
  const uint32_t limit = std::min(kChunkNodes, first + kReadAhead);
  uint32_t last = first + 1;
  // The run stops at a held node; dirty nodes are always held, so file bytes never overwrite
  // pending changes.
  while (last < limit && !(chunk.loaded >> last & 1) && base + (last + 1) * kBlockSize <= size_) {
    ++last;
  }
  const size_t n = (last - first) * kBlockSize;
  size_t got = 0;
  // The system code is kept for NodeError().
  node_error_ =
      file_.ReadAt(static_cast<int64_t>(base + first * kBlockSize), chunk.Node(first), n, &got);
  if (node_error_ != 0) {
    *fault = NodeFault::kReadError;
    return nullptr;
  }
  // Blocks allocated but not yet written read as zeros.
  if (got < n) std::memset(chunk.Node(first) + got, 0, n - got);
  // Only the positions actually read are marked loaded.
  chunk.loaded |= SlotBits(first, last);
  return chunk.Node(first);
}

uint8_t* MdxFile::LoadOdd(uint32_t block) {
  auto it = odd_.find(block);
  if (it != odd_.end()) return it->second->data;
  auto node = std::make_unique<OddNode>();
  size_t got = 0;
  node_error_ =
      file_.ReadAt(static_cast<int64_t>(BlockOffset(block)), node->data, kBlockSize, &got);
  if (node_error_ != 0) return nullptr;
  // Blocks allocated but not yet written read as zeros.
  if (got < kBlockSize) std::memset(node->data + got, 0, kBlockSize - got);
  return odd_.emplace(block, std::move(node)).first->second->data;
}

uint8_t* MdxFile::MutableNode(uint32_t block, NodeFault* fault) {
  uint8_t* node = Load(block, fault);
  if (node == nullptr) return nullptr;
  if (block & 1) {
    // The entry exists because Load just found or created it through LoadOdd.
    OddNode& odd = *odd_[block];
    if (!odd.dirty) {
      odd.dirty = true;
      dirty_.push_back(block);
    }
    return node;
  }
  Chunk& chunk = chunks_[block / 2 / kChunkNodes];
  const uint64_t bit = uint64_t{1} << (block / 2 % kChunkNodes);
  // The dirty bit guards against listing the same block twice in dirty_ before a flush.
  if (!(chunk.dirty & bit)) {
    chunk.dirty |= bit;
    dirty_.push_back(block);
  }
  return node;
}

uint8_t* MdxFile::NewNode(uint32_t* block) {
  *block = AllocateBlock();
  // A freshly allocated block cannot already be in dirty_, so it is listed without a check.
  dirty_.push_back(*block);
  if (*block & 1) {
    auto node = std::make_unique<OddNode>();
    std::memset(node->data, 0, kBlockSize);
    node->dirty = true;
    auto& held = odd_[*block];
    held = std::move(node);
    return held->data;
  }
  const uint32_t slot = *block / 2;
  Chunk& chunk = ChunkOf(slot);
  const uint64_t bit = uint64_t{1} << (slot % kChunkNodes);
  // Marking it loaded keeps Load from replacing the zeroed node with file bytes before it is
  // flushed.
  chunk.loaded |= bit;
  chunk.dirty |= bit;
  uint8_t* data = chunk.Node(slot % kChunkNodes);
  std::memset(data, 0, kBlockSize);
  return data;
}

int MdxFile::Flush() {
  if (!file_.is_open()) return 0;
  // Sorting puts consecutive even blocks next to each other so they can be written as one run.
  std::sort(dirty_.begin(), dirty_.end());
  // Odd blocks overlap their even neighbours; with any held, every node is
  // written on its own in block order.
  const bool runs = odd_.empty();
  for (size_t k = 0; k < dirty_.size();) {
    const uint32_t block = dirty_[k];
    if (block & 1) {
      OddNode& odd = *odd_[block];
      ++k;
      if (!odd.dirty) continue;
      const int code =
          file_.WriteAt(static_cast<int64_t>(BlockOffset(block)), odd.data, kBlockSize);
      if (code != 0) return code;
      odd.dirty = false;
      continue;
    }
    const uint32_t slot = block / 2;
    Chunk& chunk = chunks_[slot / kChunkNodes];
    const uint32_t first = slot % kChunkNodes;
    uint32_t last = first + 1;
    ++k;
    // A block whose bit is already clear was written earlier in this loop or was never changed.
    if (!(chunk.dirty >> first & 1)) continue;
    if (runs) {
      // A run grows over blocks two apart, in the same chunk and still dirty: dirty blocks 10, 12
      // and 14 in one chunk go out as one write of three nodes.
      while (k < dirty_.size() && last < kChunkNodes && dirty_[k] == block + 2 * (last - first) &&
             (chunk.dirty >> last & 1)) {
        ++last;
        ++k;
      }
    }
    const int code = file_.WriteAt(static_cast<int64_t>(BlockOffset(block)), chunk.Node(first),
                                   (last - first) * kBlockSize);
    // On failure dirty_ is kept; runs already written have their bits cleared, so a repeated Flush
    // skips them.
    if (code != 0) return code;
    chunk.dirty &= ~SlotBits(first, last);
  }
  dirty_.clear();
  // The next free block is the file size in units rounded up, clamped to 32 bits, and the header
  // is marked only when this value changes.
  const uint64_t units = (size_ + kBlockUnit - 1) / kBlockUnit;
  const uint32_t next_free = static_cast<uint32_t>(std::min<uint64_t>(units, UINT32_MAX));
  if (Get32(header_ + kNextFreeBlockOffset) != next_free) {
    Put32(header_ + kNextFreeBlockOffset, next_free);
    MarkHeader();
  }
  if (header_changed_) {
    const int code = file_.WriteAt(0, header_, sizeof header_);
    if (code != 0) return code;
    header_changed_ = false;
  }
  return 0;
}

int MdxFile::Close() {
  if (!file_.is_open()) return 0;
  int code = Flush();
  const int close_code = file_.Close();
  // A flush error takes precedence over the close error, and nodes are dropped either way.
  if (code == 0) code = close_code;
  DropNodes();
  return code;
}

// Only pooled chunks are freed; chunks held by open files are untouched.
void ReleaseNodeMemory() { ChunkPool().clear(); }

}  // namespace sv
