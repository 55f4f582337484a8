// The text of the HTML report, as markup: its numbers in the forms a person
// reads (digits in groups of three, four significant digits, percentages),
// the sentences that word a file's verdict and estimates, and the cells of
// its tables, each rendered from a typed value of the comparison.
#pragma once

#include <optional>

#include "compare/comparison.h"
#include "compare/html.h"
#include "compare/verdict.h"

namespace frq {

// `value` with `decimals` decimals: "0.41".
Html FixedText(double value, int decimals);

// A count rounded to a whole number, its digits in groups of three apart
// by a narrow no-break space ("12&#8239;400"); from 10^15 on in the
// shortest form that reads back ("1e+15"); infinity as its sign, any other
// value that is not finite as "?".
Html CountText(double value);

// A share as a percentage to one decimal, "65.7%"; never "100.0%" below 1.
Html PercentText(double share);

// "p = 0.0031" below 0.01, "p = 0.41" from there, or "p < 0.0001".
Html PValueText(double p);

// A value in the plots' hover titles: two decimals below 100, none from
// there, the shortest form from 10^15 on.
Html PlainNumberText(double value);

// The estimator's name, as the plots and sentences show it.
Html EstimatorText(Estimator estimator);

// "&#10003; enough", "&#10007; restart more", "&#8805; lower bound only",
// and the class the page styles each by.
HtmlView VerdictWord(Conclusion conclusion);
HtmlView VerdictClass(Conclusion conclusion);

// Where the recommended number comes from, as the headline names it:
// "census, exact MLE", "nb model" (the model's name), "Chao1", "at least".
Html MethodText(const ComparisonRow& row);

// The headline of a file: the lower bound, the recommended number with its
// method and the range, the optima seen and the coverage; or, where the
// range has no upper end, the lower bound alone.
Html HeadlineSentence(const ComparisonRow& row);

// The sentence of a row's verdict: enough and why, or the restarts to add:
// at least the sampling curve's, at most the effort's upper end.
Html VerdictSentence(const ComparisonRow& row);

// The optima seen, the range of the estimates not below them, and how the
// equal-basins test reads with its power.
Html EstimatesSentence(const ComparisonRow& row);

// A cell of the report's sortable tables: what it shows, and what the
// page's script sorts it by.
struct TableCell {
  Html text;
  Html sort_value;       // data-v: the number, "" for none (sorted last)
  bool by_text = false;  // no data-v: sorted by the text
};

// A cell that sorts by `value`, "" (last) for none.
TableCell NumberCell(Html text, std::optional<double> value);

// A column's value as a person reads it, sorted by its number: a whole
// number in groups of three digits, a real to four significant digits (one
// decimal from 10 on, none from 1000 on), the CSV field itself for NA, an
// infinity or a magnitude from 10^15 on; the notes as their words, sorted
// by them.
TableCell ReadableCell(const ColumnValue& value);

}  // namespace frq
