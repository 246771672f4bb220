#include "linux_fs/name_sort.h"

#include <utility>

namespace marvoc {
namespace {

struct Item {
  std::string_view name;
  std::uint32_t index;
};

// The byte at `depth`, or -1 past the end (a name sorts before every longer one it begins).
int ByteAt(const Item& item, std::size_t depth) {
  return depth < item.name.size() ? static_cast<unsigned char>(item.name[depth]) : -1;
}

// Sorts items that all agree on the bytes before `depth`.
void Sort(Item* items, std::size_t count, std::size_t depth) {
  constexpr std::size_t kSmall = 12;
  while (count > 1) {
    if (count <= kSmall) {
      for (std::size_t i = 1; i < count; ++i) {
        const Item item = items[i];
        std::size_t j = i;
        for (; j > 0 && item.name.substr(depth) < items[j - 1].name.substr(depth); --j) {
          items[j] = items[j - 1];
        }
        items[j] = item;
      }
      return;
    }
    // Three parts by the byte at `depth`: below, equal to and above the middle item's.
    const int pivot = ByteAt(items[count / 2], depth);
    std::size_t below = 0, at = 0, above = count;
    while (at < above) {
      const int byte = ByteAt(items[at], depth);
      if (byte < pivot) {
        std::swap(items[below++], items[at++]);
      } else if (byte > pivot) {
        std::swap(items[at], items[--above]);
      } else {
        ++at;
      }
    }
    Sort(items, below, depth);
    Sort(items + above, count - above, depth);
    if (pivot < 0) return;  // the equal part ended at `depth`: all the same name
    items += below;
    count = above - below;
    ++depth;
  }
}

}  // namespace

std::vector<std::uint32_t> OrderByName(const std::vector<std::string_view>& names) {
  std::vector<Item> items(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    items[i] = Item{names[i], static_cast<std::uint32_t>(i)};
  }
  Sort(items.data(), items.size(), 0);
  std::vector<std::uint32_t> order(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].index;
  return order;
}

}  // namespace marvoc
