// Reads a PDF back as a person would see it: the words of each page with
// their boxes (pdftotext -bbox, poppler-utils), grouped into lines.
#ifndef SV_TESTS_TESTLIB_GUI_PDF_WORDS_H_
#define SV_TESTS_TESTLIB_GUI_PDF_WORDS_H_

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace svtest {

// Runs the command through the shell and reads its standard output until end of file, in chunks of
// 4096 bytes. The result is empty if the process cannot start, and the exit status is not checked.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

struct PdfWord {
  int page;  // from 1
  double x_min, y_min, x_max, y_max;  // points from the top left corner
  std::string text;
};

struct PdfText {
  double width = 0, height = 0;  // of the first page, points
  int pages = 0;
  std::vector<PdfWord> words;

  // The words of a page as lines, top to bottom, words joined by one blank.
  std::vector<std::string> Lines(int page) const {
    // Each line is keyed by the y_max of its first word. A word joins a line whose key is less
    // than 2 points away. For example, with a line keyed at 100.0, a word at 101.5 joins it but a
    // word at 102.5 starts a new line.
    std::vector<std::pair<double, std::vector<const PdfWord*>>> lines;
    for (const PdfWord& w : words) {
      if (w.page != page) continue;
      auto it = std::find_if(lines.begin(), lines.end(),
                             [&](const auto& l) { return std::fabs(l.first - w.y_max) < 2; });
      if (it == lines.end()) {
        lines.push_back({w.y_max, {}});
        it = lines.end() - 1;
      }
      it->second.push_back(&w);
    }
    // Lines are ordered top to bottom by key, and words left to right by x_min.
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& [y, ws] : lines) {
      std::sort(ws.begin(), ws.end(), [](const PdfWord* a, const PdfWord* b) { return a->x_min < b->x_min; });
      std::string line;
      for (const PdfWord* w : ws) line += (line.empty() ? "" : " ") + w->text;
      out.push_back(line);
    }
    return out;
  }
  // The bottom of the lowest word on the page, or 0 when the page has no words.
  double LowestWord(int page) const {
    double lowest = 0;
    for (const PdfWord& w : words) {
      if (w.page == page) lowest = std::max(lowest, w.y_max);
    }
    return lowest;
  }
  // The first word on the page whose text matches exactly, or null.
  const PdfWord* Find(int page, const std::string& text) const {
    for (const PdfWord& w : words) {
      if (w.page == page && w.text == text) return &w;
    }
    return nullptr;
  }
};

inline PdfText ReadPdfWords(const std::string& path) {
  PdfText t;
  // Standard error is discarded. The bbox output puts each page and word element on its own line,
  // so the parsing goes one line at a time.
  const std::string html = CommandOutput("pdftotext -bbox '" + path + "' - 2>/dev/null");
  static const std::regex page_re(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  static const std::regex word_re(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  size_t at = 0;
  while (at < html.size()) {
    size_t end = html.find('\n', at);
    if (end == std::string::npos) end = html.size();
    const std::string line = html.substr(at, end - at);
    at = end + 1;
    std::smatch m;
    if (std::regex_search(line, m, page_re)) {
      // Pages are counted as they appear, and only the first page's size is kept. Each word takes
      // the number of the page before it.
      if (++t.pages == 1) {
        t.width = std::stod(m[1]);
        t.height = std::stod(m[2]);
      }
    } else if (std::regex_search(line, m, word_re)) {
      std::string text = m[5];
      // Decodes the entities that pdftotext writes for markup characters in a word.
      for (auto [entity, c] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}}) {
        for (size_t p = text.find(entity); p != std::string::npos; p = text.find(entity, p)) {
          text.replace(p, std::string(entity).size(), c);
        }
      }
      t.words.push_back({t.pages, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                         std::stod(m[4]), text});
    }
  }
  return t;
}

}  // namespace svtest

#endif  // SV_TESTS_TESTLIB_GUI_PDF_WORDS_H_
