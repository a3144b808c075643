#pragma once

// Large arrays that every image streams through (the combined flats and
// darks: two doubles per sample) are asked to live in the kernel's huge
// pages where it offers them only on request. Fresh 4 KiB pages cost a
// fault each when first written, some thousands per array, and each read
// of an image walks as many translations; 2 MiB pages take both away.
// Advice only: where the kernel has none to give, nothing changes.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace projconv {

// Makes room in `values` for `count` elements, which it then holds zeroed;
// the memory is advised into huge pages before anything touches it.
template <class T>
void AssignInHugePages(std::vector<T>& values, std::size_t count) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
  std::vector<T>().swap(values);
  values.reserve(count);  // a fresh mapping of its own at these sizes
  const auto first = reinterpret_cast<std::uintptr_t>(values.data());
  const std::uintptr_t begin = (first + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (first + count * sizeof(T)) & ~(kHuge - 1);
#ifdef MADV_HUGEPAGE
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
  values.assign(count, T{});
}

}  // namespace projconv
