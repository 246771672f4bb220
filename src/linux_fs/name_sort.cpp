#include "linux_fs/name_sort.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace marvoc {
namespace {

constexpr std::size_t kKeyBytes = 8;

struct Item {
  std::uint64_t key;  // the kKeyBytes bytes at the depth being sorted on, see KeyAt
  const char* data;
  std::uint32_t size;
  std::uint32_t index;
};

// The bytes of a name from `depth` on, as many as a key holds, big-endian, zero bytes past the
// end: keys compare as those bytes do. Equal keys leave the order to the bytes after them (and,
// for a name that ends among them, to its length: it begins the other name).
std::uint64_t KeyAt(const char* data, std::size_t size, std::size_t depth) {
  std::uint64_t key = 0;
  if (depth + kKeyBytes <= size) {
    std::memcpy(&key, data + depth, kKeyBytes);
    if constexpr (std::endian::native == std::endian::little) key = __builtin_bswap64(key);
    return key;
  }
  for (std::size_t i = depth; i < size; ++i) {
    key |= std::uint64_t{static_cast<unsigned char>(data[i])}
           << (8 * (kKeyBytes - 1 - (i - depth)));
  }
  return key;
}

// Whether a sorts before b, given that they agree on the bytes before `depth`.
bool Before(const Item& a, const Item& b, std::size_t depth) {
  if (a.key != b.key) return a.key < b.key;
  return std::string_view(a.data + depth, a.size - depth) <
         std::string_view(b.data + depth, b.size - depth);
}

void Reload(Item* items, std::size_t count, std::size_t depth) {
  for (std::size_t i = 0; i < count; ++i) items[i].key = KeyAt(items[i].data, items[i].size, depth);
}

std::uint64_t MedianOfThree(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  if (a > b) std::swap(a, b);
  if (b > c) std::swap(b, c);
  return a > b ? a : b;
}

// Sorts items that all agree on the bytes before `depth` and hold their keys at `depth`: a
// multikey quicksort whose "character" is a whole key, so that each level of the partition
// compares integers and a long stretch of equal bytes costs one level per key's width.
void Sort(Item* items, std::size_t count, std::size_t depth) {
  constexpr std::size_t kSmall = 16;
  while (count > 1) {
    if (count <= kSmall) {
      for (std::size_t i = 1; i < count; ++i) {
        const Item item = items[i];
        std::size_t j = i;
        for (; j > 0 && Before(item, items[j - 1], depth); --j) items[j] = items[j - 1];
        items[j] = item;
      }
      return;
    }
    const std::uint64_t pivot =
        MedianOfThree(items[0].key, items[count / 2].key, items[count - 1].key);
    std::size_t below = 0, at = 0, above = count;
    while (at < above) {
      const std::uint64_t key = items[at].key;
      if (key < pivot) {
        std::swap(items[below++], items[at++]);
      } else if (key > pivot) {
        std::swap(items[at], items[--above]);
      } else {
        ++at;
      }
    }
    Sort(items, below, depth);
    Sort(items + above, count - above, depth);

    // The equal part: the names that end within this key come first (each begins every longer
    // one of the part), shorter before longer; the rest go on with the next key.
    items += below;
    count = above - below;
    const std::size_t next_depth = depth + kKeyBytes;
    Item* const ending_end = std::partition(
        items, items + count, [next_depth](const Item& item) { return item.size <= next_depth; });
    const auto ending = static_cast<std::size_t>(ending_end - items);
    std::sort(items, ending_end, [](const Item& a, const Item& b) { return a.size < b.size; });
    items += ending;
    count -= ending;
    depth = next_depth;
    Reload(items, count, depth);
  }
}

}  // namespace

std::vector<std::uint32_t> OrderByName(const std::vector<std::string_view>& names) {
  std::vector<std::uint32_t> order(names.size());
  if (names.empty()) return order;
  // The bytes every name shares at its start are skipped at once.
  std::size_t shared = names[0].size();
  for (const std::string_view name : names) {
    const std::size_t limit = std::min(shared, name.size());
    shared = static_cast<std::size_t>(
        std::mismatch(name.begin(), name.begin() + limit, names[0].begin()).first - name.begin());
  }
  std::vector<Item> items(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    items[i] = Item{KeyAt(names[i].data(), names[i].size(), shared), names[i].data(),
                    static_cast<std::uint32_t>(names[i].size()), static_cast<std::uint32_t>(i)};
  }
  Sort(items.data(), items.size(), shared);
  for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].index;
  return order;
}

}  // namespace marvoc
