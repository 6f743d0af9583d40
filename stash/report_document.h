// A report laid out without a printer: the drawing operations the listing's
// handlers call (fonts, centred text, lines, tab settings with boxes and
// shade, the page number) and the detail shell that runs a body of rows and
// breaks pages by its section limits. Measures are inches from the top left
// corner of the paper; text sizes come from the font metrics handed in, so
// the pages come out the same on a printer, in a preview, in a file or in a
// headless test. The report layer paints the finished pages.
#ifndef SV_STASH_REPORT_DOCUMENT_H_
#define SV_STASH_REPORT_DOCUMENT_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

struct ReportFont {
  std::string name = "arial";
  double points = 10;
  bool operator==(const ReportFont&) const = default;
};

// Text measures of the device the report goes to, in inches.
class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  virtual double LineHeight(const ReportFont& font) = 0;
  virtual double Ascent(const ReportFont& font) = 0;
  virtual double TextWidth(const ReportFont& font, std::string_view text) = 0;
};

// The paper and the printer's margins.
struct PageGeometry {
  double width = 8.5, height = 11;
  double margin_left = 0.25, margin_top = 0.25, margin_right = 0.25, margin_bottom = 0.25;
};

enum class Justify { kLeft, kCenter, kRight };
enum BoxLine : unsigned {
  kNoLines = 0,
  kLineLeft = 1,
  kLineRight = 2,
  kLineTop = 4,
  kLineBottom = 8,
  kBoxAll = 15
};

// Where a tab starts when it follows the previous one directly.
inline constexpr double kAfterPreviousTab = -1;

struct ReportTab {
  double position = 0;
  Justify justify = Justify::kLeft;
  double width = 1;
  double margin = 0;  // inner margin on both sides
  unsigned lines = kNoLines;
  int shade = 0;  // percent of black
};

// One thing drawn on a page. Text: x is its left edge, y its baseline, width
// and height its measured extent. Box: the rectangle, its border lines and
// shade.
struct ReportItem {
  enum Kind { kText, kBox } kind = kText;
  double x = 0, y = 0, width = 0, height = 0;
  std::string text;  // Windows-1252 bytes
  ReportFont font;
  unsigned lines = kNoLines;
  int shade = 0;
  double bottom = 0;  // the lowest point the item covers
};

struct ReportPage {
  int number = 0;
  std::vector<ReportItem> items;
};

class ReportDocument {
 public:
  ReportDocument(const PageGeometry& page, FontMetrics& metrics);

  // Told each time a page is started, with its number.
  std::function<void(int page)> on_page_started;

  // The operations of the report handlers.
  void SetFont(const std::string& name, double points);
  double PageWidth() const { return page_.width; }
  void PrintCenter(std::string_view text, double x);
  void NewLine();
  void ClearTabs();
  // position kAfterPreviousTab starts the tab where the previous one ends.
  void SetTab(double position, Justify justify, double width, double margin, unsigned lines,
              int shade);
  // Prints in the next tab; after the last tab it starts again at the first.
  void PrintTab(std::string_view text);
  int CurrentPage() const { return static_cast<int>(pages_.size()); }
  // Fits the current line to the font set since it began.
  void AdjustLine();

  // Used by the detail shell.
  const PageGeometry& Page() const { return page_; }
  double LineTop() const { return state_.line_top; }
  double LineHeight() const { return state_.line_height; }
  void StartPage(double top);
  // The lowest point drawn on the current page since item `from`.
  double LowestSince(size_t from) const;
  size_t ItemCount() const;

  struct State {
    ReportFont font;
    double line_top = 0, line_height = 0, ascent = 0;
    std::vector<ReportTab> tabs;
    size_t next_tab = 0;
  };
  const State& CurrentState() const { return state_; }
  // Takes back what was drawn on the current page since item `from` and
  // returns to an earlier state: a row that did not fit is printed again on
  // the next page.
  void Rewind(size_t from, const State& state);

  const std::vector<ReportPage>& Pages() const { return pages_; }

 private:
  void Draw(ReportItem item);

  PageGeometry page_;
  FontMetrics& metrics_;
  State state_;
  std::vector<ReportPage> pages_;
};

// The events of a body with one row per record.
struct DetailEvents {
  std::function<void(ReportDocument&)> body_header;
  // The flag tells whether the row is the first of its page.
  std::function<void(ReportDocument&, bool first_of_page)> row_print;
  // Sets valid to whether another row follows.
  std::function<void(ReportDocument&, bool& valid)> row_after;
  std::function<void(ReportDocument&)> body_footer;
};

// The section limits of the detail shell, inches.
struct DetailSections {
  double header_top = 0.5;      // below the top edge of the page
  double row_bottom_gap = 1.0;  // rows end this far above the bottom edge
};

// Runs the body: the header at the top of the first page, the rows, page
// breaks where a row does not fit, and the footer. Returns false when
// `cancelled` answered true between rows; the footer runs then too.
bool RunDetail(ReportDocument& doc, const DetailEvents& events, const DetailSections& sections,
               const std::function<bool()>& cancelled = {});

}  // namespace sv

#endif  // SV_STASH_REPORT_DOCUMENT_H_
