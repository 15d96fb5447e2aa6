#include "platform/system/CpuList.h"

#include <algorithm>

#include "platform/system/SysUtils.h"

namespace plat {

namespace {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// A decimal number of at most kMaxProcessorNumber; -1 for anything else, signs included.
int Number(std::string_view text) {
  if (text.empty() || text.size() > 6) {
    return -1;
  }
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return -1;
    }
    value = value * 10 + (c - '0');
  }
  return value <= kMaxProcessorNumber ? value : -1;
}

// The error for `item` when one of its numbers is bad: names that number.
std::string BadNumber(std::string_view number, std::string_view item) {
  std::string what = Quoted(number) + " is not a processor number";
  if (number.empty()) {
    what = "a number is missing";
  } else if (std::all_of(number.begin(), number.end(),
                         [](char c) { return c >= '0' && c <= '9'; })) {
    what = Quoted(number) + " is above the largest processor number " +
           std::to_string(kMaxProcessorNumber);
  }
  return what + " in " + Quoted(item);
}

}  // namespace

TCpuList ParseCpuList(std::string_view text) {
  TCpuList list;
  text = Trimmed(text);
  if (text.empty()) {
    return list;
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = Trimmed(text.substr(start, comma - start));
    start = comma + 1;
    if (item.empty()) {
      list.error = "an empty item in " + Quoted(text);
      break;
    }
    const std::size_t dash = item.find('-');
    const std::size_t colon = item.find(':');
    if (colon != std::string_view::npos && dash == std::string_view::npos) {
      list.error = "a stride needs a range, as in '0-7:2', not " + Quoted(item);
      break;
    }
    const std::string_view firstText = item.substr(0, std::min(dash, item.size()));
    const int first = Number(firstText);
    if (first < 0) {
      list.error = BadNumber(firstText, item);
      break;
    }
    int last = first;
    int stride = 1;
    if (dash != std::string_view::npos) {
      const std::string_view lastText =
          item.substr(dash + 1, std::min(colon, item.size()) - dash - 1);
      last = Number(lastText);
      if (last < 0) {
        list.error = BadNumber(lastText, item);
        break;
      }
      if (colon != std::string_view::npos) {
        const std::string_view strideText = item.substr(colon + 1);
        stride = Number(strideText);
        if (stride < 1) {
          list.error =
              stride == 0 ? "a stride of 0 in " + Quoted(item) : BadNumber(strideText, item);
          break;
        }
      }
      if (last < first) {
        list.error = "the range " + Quoted(item) + " ends before it starts";
        break;
      }
    }
    for (int p = first; p <= last; p += stride) {
      list.processors.push_back(p);
    }
  }
  if (!list.error.empty()) {
    list.processors.clear();
    return list;
  }
  std::sort(list.processors.begin(), list.processors.end());
  list.processors.erase(std::unique(list.processors.begin(), list.processors.end()),
                        list.processors.end());
  return list;
}

std::string CpuListText(const std::vector<int>& processors) {
  std::vector<int> sorted = processors;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::string text;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) {
      ++j;
    }
    if (!text.empty()) {
      text += ',';
    }
    text += std::to_string(sorted[i]);
    if (j > i) {
      text += '-';
      text += std::to_string(sorted[j]);
    }
    i = j + 1;
  }
  return text;
}

}  // namespace plat
