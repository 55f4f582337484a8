#include "compare/report_text.h"

#include <charconv>
#include <cmath>
#include <string>
#include <variant>

#include "compare/text.h"

namespace frq {

namespace {

std::string FixedDigits(double value, int decimals) {
  char buffer[64];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

// "+12 400 restarts (0.41 × n)".
Html MoreRestarts(long double extra, int32_t n) {
  Html text("+");
  text += CountText(static_cast<double>(extra));
  text += " restarts";
  const double share = static_cast<double>(extra) / n;
  if (share < 1e6) {
    text += " (";
    text += FixedText(share, share < 10 ? 2 : 0);
    text += "&#8239;&#215;&#8239;n)";
  }
  return text;
}

Html SortValue(std::optional<double> value) {
  if (!value || std::isnan(*value)) return Html("");
  if (std::isinf(*value)) return *value > 0 ? Html("Infinity") : Html("-Infinity");
  return DigitsHtml(RealField(*value));
}

}  // namespace

Html FixedText(double value, int decimals) { return DigitsHtml(FixedDigits(value, decimals)); }

Html CountText(double value) {
  if (!std::isfinite(value)) return value > 0 ? Html("&#8734;") : Html("?");
  if (std::fabs(value) >= 1e15) return DigitsHtml(RealField(value));
  const std::string digits = FixedDigits(std::round(value), 0);
  const size_t sign = digits[0] == '-' ? 1 : 0;
  Html grouped;
  size_t group = 0;  // where the group being written begins
  for (size_t i = sign + 1; i < digits.size(); ++i) {
    if ((digits.size() - i) % 3 != 0) continue;
    grouped += DigitsHtml(std::string_view(digits).substr(group, i - group));
    grouped += "&#8239;";
    group = i;
  }
  grouped += DigitsHtml(std::string_view(digits).substr(group));
  return grouped;
}

Html PercentText(double share) {
  const std::string text = FixedDigits(share * 100, 1);
  if (share < 1 && text == "100.0") return Html("&gt;99.9%");
  return DigitsHtml(text) + "%";
}

Html PValueText(double p) {
  // The page has always shown this '<' bare, where a browser reads it as
  // text: a tag cannot begin with a space.
  if (p < 0.0001) return Html("p < 0.0001");
  return "p = " + FixedText(p, p < 0.01 ? 4 : 2);
}

Html PlainNumberText(double value) {
  if (std::fabs(value) >= 1e15 || !std::isfinite(value)) return DigitsHtml(RealField(value));
  return FixedText(value, std::fabs(value) < 100 ? 2 : 0);
}

Html EstimatorText(Estimator estimator) { return EscapeHtml(EstimatorName(estimator)); }

HtmlView VerdictWord(Conclusion conclusion) {
  switch (conclusion) {
    case Conclusion::Enough:
      return "&#10003; enough";
    case Conclusion::RestartMore:
      return "&#10007; restart more";
    case Conclusion::LowerBoundOnly:
      return "&#8805; lower bound only";
  }
  return "";
}

HtmlView VerdictClass(Conclusion conclusion) {
  switch (conclusion) {
    case Conclusion::Enough:
      return "enough";
    case Conclusion::RestartMore:
      return "more";
    case Conclusion::LowerBoundOnly:
      return "unknown";
  }
  return "";
}

Html MethodText(const ComparisonRow& row) {
  switch (row.verdict.recommendation.method) {
    case BestMethod::Census:
      return Html("census, exact MLE");
    case BestMethod::Model:
      return EscapeHtml(FamilyName(row.models.model->fit.family)) + " model";
    case BestMethod::Chao1:
      return Html("Chao1");
    case BestMethod::AtLeast:
      break;
  }
  return Html("at least");
}

Html HeadlineSentence(const ComparisonRow& row) {
  const Recommendation& r = row.verdict.recommendation;
  const std::optional<double> coverage = row.richness.coverage;
  const Html seen = CountText(row.k) + " seen, coverage " +
                    (coverage ? PercentText(*coverage) : Html("unknown")) + ".";
  Html text = "At least " + CountText(static_cast<double>(row.models.at_least)) + " optima (95%); ";
  if (r.conclusion == Conclusion::LowerBoundOnly) {
    return text + "the restarts so far cannot bound the number from above; " + seen;
  }
  return text + "about " + CountText(r.best) + " (" + MethodText(row) + "), 95% interval " +
         CountText(static_cast<double>(row.models.range_low)) + " to " +
         CountText(static_cast<double>(row.models.range_high)) + "; " + seen;
}

Html VerdictSentence(const ComparisonRow& row) {
  const Recommendation& r = row.verdict.recommendation;
  const std::optional<double> coverage = row.richness.coverage;
  const Html coverage_text = coverage ? PercentText(*coverage) : Html("unknown");
  if (r.conclusion == Conclusion::Enough) {
    return "Enough restarts: at most 5% of the optima can remain unseen (at most " +
           CountText(static_cast<double>(row.models.range_high)) + ", " + CountText(row.k) +
           " seen), and at most " + PercentText(r.unseen_share_high) +
           " of the landing chance belongs to optima not seen (95% bound).";
  }
  Html text("Restart more: ");
  if (!row.more_restarts_c99) {
    text +=
        "no optimum was found twice, so the curve gives no rate at which new optima turn "
        "up (coverage " +
        coverage_text + ")";
  } else if (*row.more_restarts_c99 > 0) {
    text += "at least " + MoreRestarts(*row.more_restarts_c99, row.n) +
            " to reach 99% coverage (now " + coverage_text + ")";
  } else {
    text += "the coverage is " + coverage_text + ", but up to " + PercentText(r.unseen_share_high) +
            " of the landing chance may belong to optima not seen (95% bound)";
  }
  const std::optional<long double>& high = row.models.extra_c99_high;
  if (high && std::isfinite(*high)) {
    text += "; up to " + MoreRestarts(*high, row.n) +
            " if the basins are as uneven as the 95% interval allows.";
  } else {
    text += "; the restarts so far cannot bound from above how many more are needed.";
  }
  return text;
}

Html EstimatesSentence(const ComparisonRow& row) {
  const Verdict& verdict = row.verdict;
  Html text = CountText(row.k) + " optima seen in " + CountText(row.n) + " restarts";
  if (verdict.lowest && verdict.highest) {
    text += "; estimates from " + CountText(verdict.lowest->value) + " (" +
            EstimatorText(verdict.lowest->estimator) + ") to " + CountText(verdict.highest->value) +
            " (" + EstimatorText(verdict.highest->estimator) + ")";
  }
  text += ".";
  // How the test of equal basins reads, with its power against uneven
  // basins.
  if (!row.equal_basins_p) return text;
  const Html p = PValueText(*row.equal_basins_p);
  const Html power = PercentText(verdict.equal_basins_power);
  switch (verdict.recommendation.basins) {
    case BasinsReading::Uneven:
      text += " The basins are uneven (equal-basins test " + p +
              "): the census reads low and its interval is too narrow.";
      break;
    case BasinsReading::TooThin:
      text += " The equal-basins test does not reject (" + p + "), but its power here is " + power +
              ": the data are too thin to tell whether basins are equal.";
      break;
    case BasinsReading::Equal:
      text += " Nothing speaks against equal basins (equal-basins test " + p + ", power " + power +
              "): the census, the exact MLE, is the number to use.";
      break;
    case BasinsReading::Untested:
      break;
  }
  return text;
}

TableCell NumberCell(Html text, std::optional<double> value) {
  return {std::move(text), SortValue(value)};
}

TableCell ReadableCell(const ColumnValue& value) {
  struct Readable {
    // The CSV's field where no shorter form says more.
    TableCell AsField(const ColumnValue& value, std::optional<double> number) const {
      return NumberCell(DigitsHtml(CsvValue(value)), number);
    }
    TableCell operator()(NotAvailable) const { return AsField(NotAvailable{}, std::nullopt); }
    TableCell operator()(int64_t whole) const {
      const auto number = static_cast<double>(whole);
      if (std::fabs(number) >= 1e15) return AsField(whole, number);
      return NumberCell(CountText(number), number);
    }
    TableCell operator()(ExtendedWhole whole) const {
      const auto number = static_cast<double>(whole.value);
      if (std::fabs(number) >= 1e15) return AsField(whole, number);
      return NumberCell(CountText(number), number);
    }
    TableCell operator()(double real) const {
      // Adding +0.0 turns -0.0 into +0.0, as the CSV shows it.
      const double number = real + 0.0;
      const double magnitude = std::fabs(number);
      if (!std::isfinite(number) || magnitude >= 1e15) return AsField(number, number);
      if (std::trunc(number) == number || magnitude >= 1000) {
        return NumberCell(CountText(number), number);
      }
      if (magnitude >= 10) return NumberCell(FixedText(number, 1), number);
      char buffer[32];
      const std::to_chars_result result =
          std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, 4);
      return NumberCell(DigitsHtml(std::string_view(buffer, result.ptr)), number);
    }
    // The notes' words, sorted as text.
    TableCell operator()(NoteSet notes) const {
      return {EscapeHtml(CsvValue(notes)), Html(), true};
    }
    // A model's name, sorted as text.
    TableCell operator()(Word word) const { return {EscapeHtml(word.text), Html(), true}; }
  };
  return std::visit(Readable{}, value);
}

}  // namespace frq
