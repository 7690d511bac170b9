/*
 * Builds SVG pictures of start-test results as strings, for one campaign, for two compared, or for
 * several receivers side by side. A public function first finds the slowest fix, rounds it up to a
 * scale, and makes Axis objects that turn seconds, shares or metres into drawing units. The panel
 * helpers then append text fragments in painting order, since SVG draws later elements over
 * earlier ones: grid and frame first, then the data marks. Nothing is kept between calls, so the
 * output depends on the arguments and the layout constants alone. The drawing width is fixed, and
 * the height grows for the accuracy panel or for extra legend rows.
 */
#include "tools/ttff/TtffPlot.h"

#include "tools/cli/MarkupText.h"
#include "tools/ttff/CampaignReport.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>

namespace {

// SVG's y grows downwards, so kTop is the smaller number; value axes are built from kBottom to
// kTop to make larger values rise.
constexpr double kTop = 70, kBottom = 370;       // plot areas, both panels
constexpr double kLeftX0 = 70, kLeftX1 = 450;    // TTFF per start
constexpr double kRightX0 = 560, kRightX1 = 920; // distribution
constexpr const char* kPointColour = "#1f6fb4";
constexpr const char* kTimeoutColour = "#d62728";
constexpr const char* kFailedColour = "#7f7f7f";
constexpr const char* kUnconfirmedColour = "#8c564b";
constexpr const char* kMedianColour = "#ff7f0e";
constexpr const char* kP95Colour = "#9467bd";

// Coordinates are written to one decimal of a drawing unit, which keeps the file short. Values
// shown to the reader go through Label or NumberText with their own precision.
std::string Num(double v) {
    return CampaignReport::NumberText(v, 1);
}

// Seconds for a label: tenths, or hundredths below 10 s, where close values would read alike.
std::string Label(double seconds) {
    return CampaignReport::NumberText(seconds, seconds < 10 ? 2 : 1) + " s";
}

std::string Escaped(std::string_view text) {
    return MarkupText::Escaped(text);
}

// A tick step of 1, 2 or 5 times a power of ten giving about `ticks` intervals over range.
double TickStep(double range, int ticks) {
    // The range must be above zero, because log10 of zero or less gives no usable power. Callers
    // ensure this by starting their maximum at 1. For a range of 35 and 6 ticks, raw is 5.83 and
    // power is 1; steps of 1, 2 and 5 are too small, so the result is 10.
    const double raw = range / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw)
            return m * power;
    }
    // Reached when raw lies above five times its power of ten, so the next power is the smallest
    // round step that is large enough.
    return 10.0 * power;
}

// A linear map from the values lo..hi to the positions px0..px1. The positions may run backwards:
// with {0, 40, 370, 70} the value 10 lands at 370 - 0.25 * 300 = 295. lo and hi must differ, and
// values outside the range are not clamped, so they land outside the panel.
struct Axis {
    double lo, hi, px0, px1;
    double operator()(double v) const { return px0 + (v - lo) / (hi - lo) * (px1 - px0); }
};

// The text is escaped here, so callers pass it raw. extra is put into the tag as it stands, so it
// must be well-formed attributes and begin with a space.
std::string Text(double x, double y, const std::string& text, const char* anchor = "middle",
                 const std::string& extra = "") {
    return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"" + anchor + "\"" +
           extra + ">" + Escaped(text) + "</text>\n";
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& style) {
    return "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" +
           Num(y2) + "\" " + style + "/>\n";
}

std::string Cross(double x, double y, const char* colour) {
    return Line(x - 4, y - 4, x + 4, y + 4,
                std::string("stroke=\"") + colour + "\" stroke-width=\"2\"") +
           Line(x - 4, y + 4, x + 4, y - 4,
                std::string("stroke=\"") + colour + "\" stroke-width=\"2\"");
}

// An open diamond: a start that has no TTFF because its restart was never shown, drawn apart
// from the crosses of the starts that had no fix.
std::string Diamond(double x, double y, const char* colour) {
    // The white fill hides the frame line beneath the mark, so a diamond on the panel's top edge
    // still reads as open.
    return "<path d=\"M" + Num(x) + "," + Num(y - 5) + " L" + Num(x + 5) + "," + Num(y) + " L" +
           Num(x) + "," + Num(y + 5) + " L" + Num(x - 5) + "," + Num(y) + " Z\" fill=\"white\" " +
           "stroke=\"" + colour + "\" stroke-width=\"2\"/>\n";
}

// A value axis in seconds: grid lines and labels, vertical (y) or horizontal (x).
std::string SecondsAxis(const Axis& a, bool vertical, double across0, double across1) {
    // across0 and across1 bound the grid lines in the other direction: x positions for a vertical
    // axis, y positions for a horizontal one.
    std::string svg;
    const double step = TickStep(a.hi - a.lo, 6);
    // The small addition keeps the last tick when the division comes out just under a whole
    // number, such as 5.9999999 for 6. Without it the top label and grid line could vanish.
    const auto ticks = static_cast<int>(std::floor((a.hi - a.lo) / step + 1e-6));
    for (int i = 0; i <= ticks; ++i) {
        // Each value is computed from the index rather than by adding step repeatedly, so rounding
        // errors do not build up along the axis.
        const double v = a.lo + i * step;
        const double p = a(v);
        const std::string label = CampaignReport::NumberText(v, 3);
        if (vertical) {
            svg += Line(across0, p, across1, p, "stroke=\"#e4e4e4\"");
            svg += Text(across0 - 6, p + 4, label, "end");
        } else {
            svg += Line(p, across0, p, across1, "stroke=\"#e4e4e4\"");
            svg += Text(p, across1 + 16, label);
        }
    }
    return svg;
}

// Draws a dashed line across the panel at value, from one edge to the other. labelAt means two
// things: for a horizontal line just its sign counts, while for a vertical line it is the label's
// y position.
std::string Marker(const Axis& a, bool horizontal, double value, const char* colour,
                   const std::string& label, double from, double to, double labelAt) {
    const std::string style =
        std::string("stroke=\"") + colour + "\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"";
    const std::string font = std::string(" fill=\"") + colour + "\"";
    const double p = a(value);
    // A horizontal marker's label goes above the line at labelAt > 0, below it otherwise, so
    // that the median's and the p95's stay apart when the two lie close.
    if (horizontal)
        return Line(from, p, to, p, style) +
               Text(to - 4, labelAt > 0 ? p - 5 : p + 14, label, "end", font);
    return Line(p, from, p, to, style) + Text(p + 4, labelAt, label, "start", font);
}

// The document's opening: its size, the fonts, and a white ground for pasting anywhere.
std::string Header(int height) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           std::to_string(TtffPlot::kWidth) + "\" height=\"" + std::to_string(height) +
           "\" viewBox=\"0 0 " + std::to_string(TtffPlot::kWidth) + " " + std::to_string(height) +
           "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\" "
           "font-size=\"12\" fill=\"#222\">\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
}

// A panel's frame.
std::string Frame(double x, double y, double width, double height) {
    return "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(width) +
           "\" height=\"" + Num(height) + "\" fill=\"none\" stroke=\"#555\"/>\n";
}

// An axis label that reads upwards, centred on (x, y).
std::string UpwardText(double x, double y, const std::string& text) {
    return Text(x, y, text, "middle", " transform=\"rotate(-90 " + Num(x) + " " + Num(y) + ")\"");
}

// The titles over the two panels of the TTFFs.
std::string PanelTitles() {
    return Text((kLeftX0 + kLeftX1) / 2, kTop - 12, "TTFF per start", "middle",
                " font-size=\"14\"") +
           Text((kRightX0 + kRightX1) / 2, kTop - 12, "Distribution", "middle",
                " font-size=\"14\"");
}

// Start numbers along the bottom of the per-start panel: 1, then multiples of a round step.
std::string StartNumbers(const Axis& x, int n) {
    std::string svg;
    // Start numbers are whole, so a step below 1 is raised to 1: three starts give a TickStep of
    // 0.5. Without this the cast would make it 0 and the loop below would never end.
    const auto step = static_cast<int>(std::max(1.0, TickStep(n, 6)));
    // With a step of 1 the labels begin at 1; otherwise they begin at the step itself, so 20
    // starts are labelled 5, 10, 15 and 20.
    for (int k = step == 1 ? 1 : step; k <= n; k += step)
        svg += Text(x(k), kBottom + 16, std::to_string(k));
    return svg;
}

// The share of starts, from 0 to 100 %, up a distribution's panel from x0 to x1.
std::string ShareAxis(const Axis& y, double x0, double x1) {
    std::string svg;
    for (int k = 0; k <= 4; ++k) {
        const double p = y(k / 4.0);
        svg += Line(x0, p, x1, p, "stroke=\"#e4e4e4\"");
        svg += Text(x0 - 6, p + 4, std::to_string(k * 25) + " %", "end");
    }
    return svg;
}

// The share of all starts fixed by each time, a step at each fix: timeouts and failures keep
// it below 100 %. seconds are the fixes' TTFFs, in any order.
std::string Distribution(const Axis& x, const Axis& y, std::vector<double> seconds, double starts,
                         const char* colour) {
    // Without a fix there is no curve to draw, and the second test keeps the division by starts
    // below from meeting zero.
    if (seconds.empty() || starts <= 0)
        return {};
    // The vector is taken by value, so sorting leaves the caller's data in its order. The path
    // needs rising times, or its steps would run back to the left.
    std::sort(seconds.begin(), seconds.end());
    std::string path = "M" + Num(x(x.lo)) + "," + Num(y(0));
    // Each fix moves right to its time, then up by one start's share. With 4 starts and fixes at
    // 20, 25 and 30 s the line rises to 25, 50 and 75 %. Equal times simply stack two rises at the
    // same place.
    for (size_t i = 0; i < seconds.size(); ++i)
        path += " H" + Num(x(seconds[i])) + " V" + Num(y(static_cast<double>(i + 1) / starts));
    // The curve is carried flat to the right edge, so its final height shows the share that was
    // fixed in the end.
    path += " H" + Num(x(x.hi));
    return "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + colour +
           "\" stroke-width=\"2\"/>\n";
}

std::string PerStartPanel(const TtffPlot::Input& in, const Axis& y) {
    // At least 1, so that a campaign without starts still gets an axis with a width and an empty
    // panel.
    const int n = std::max(1, static_cast<int>(in.starts.size()));
    // Half a start of margin at both ends keeps the first and last marks off the frame: with 20
    // starts, start 1 sits at 79.5 and not at 70. Marks are placed by the record's number while
    // the range comes from the count, so numbers running from 1 to n fall inside.
    const Axis x{0.5, n + 0.5, kLeftX0, kLeftX1};
    std::string svg = SecondsAxis(y, true, kLeftX0, kLeftX1);
    svg += StartNumbers(x, n);
    svg += Frame(kLeftX0, kTop, kLeftX1 - kLeftX0, kBottom - kTop);
    if (in.summary.medianMs)
        svg += Marker(y, true, *in.summary.medianMs / 1000.0, kMedianColour,
                      "median " + Label(*in.summary.medianMs / 1000.0), kLeftX0, kLeftX1, 0);
    if (in.summary.p95Ms)
        svg += Marker(y, true, *in.summary.p95Ms / 1000.0, kP95Colour,
                      "p95 " + Label(*in.summary.p95Ms / 1000.0), kLeftX0, kLeftX1, 1);
    for (const StartRecord& s : in.starts) {
        const double px = x(s.number);
        // Both tests are needed before the value is read. A Fix without ttffMs goes on to the last
        // branch and is drawn as a cross in the failed colour.
        if (s.result == StartResult::Fix && s.ttffMs) {
            svg += "<circle cx=\"" + Num(px) + "\" cy=\"" +
                   Num(y(static_cast<double>(*s.ttffMs) / 1000.0)) + "\" r=\"3.5\" fill=\"" +
                   kPointColour + "\"/>\n";
        } else if (s.result == StartResult::Unconfirmed) {
            svg += Diamond(px, kTop, kUnconfirmedColour);
        } else {
            // Timeouts and failures have no TTFF: they sit on the top edge.
            svg +=
                Cross(px, kTop, s.result == StartResult::Timeout ? kTimeoutColour : kFailedColour);
        }
    }
    svg += Text((kLeftX0 + kLeftX1) / 2, kBottom + 36, "start");
    svg += UpwardText(kLeftX0 - 46, (kTop + kBottom) / 2, "TTFF (s)");
    return svg;
}

std::string DistributionPanel(const TtffPlot::Input& in, const Axis& x) {
    // Shares run from 0 to 1 here; ShareAxis turns them into per cent for the labels.
    const Axis y{0.0, 1.0, kBottom, kTop};
    std::string svg = SecondsAxis(x, false, kTop, kBottom);
    svg += ShareAxis(y, kRightX0, kRightX1);
    svg += Frame(kRightX0, kTop, kRightX1 - kRightX0, kBottom - kTop);
    std::vector<double> ttff;
    for (const StartRecord& s : in.starts) {
        if (s.result == StartResult::Fix && s.ttffMs)
            ttff.push_back(static_cast<double>(*s.ttffMs) / 1000.0);
    }
    // The divisor is the count of all starts and not of the fixes collected above, which is why
    // the curve stops short of the top when some starts had no fix.
    svg += Distribution(x, y, std::move(ttff), static_cast<double>(in.starts.size()), kPointColour);
    // The median's label stands near the bottom and the p95's near the top, so the two words do
    // not overlap when the lines lie close together.
    if (in.summary.medianMs)
        svg += Marker(x, false, *in.summary.medianMs / 1000.0, kMedianColour, "median", kTop,
                      kBottom, kBottom - 8);
    if (in.summary.p95Ms)
        svg += Marker(x, false, *in.summary.p95Ms / 1000.0, kP95Colour, "p95", kTop, kBottom,
                      kTop + 14);
    svg += Text((kRightX0 + kRightX1) / 2, kBottom + 36, "TTFF (s)");
    svg += UpwardText(kRightX0 - 50, (kTop + kBottom) / 2, "starts fixed");
    return svg;
}

std::string Legend(const TtffPlot::Input& in) {
    const CampaignSummary& s = in.summary;
    std::string svg;
    double x = kLeftX0;
    const double y = kBottom + 58;
    // Each entry's mark, then its text; the next entry follows after a width for that text.
    auto entry = [&](const std::string& mark, const std::string& text, double width) {
        // The mark is already built when entry is called, from the x that the entry before it left
        // behind. Marks must therefore be written inside the call and not prepared earlier, or
        // they would share one position.
        svg += mark + Text(x + 12, y, text, "start");
        x += width;
    };
    entry("<circle cx=\"" + Num(x + 4) + "\" cy=\"" + Num(y - 4) + "\" r=\"3.5\" fill=\"" +
              kPointColour + "\"/>\n",
          std::to_string(s.fixes) + " fixed", 90);
    // Only a campaign looks for restarts; the Settings page's logs hold fixes alone.
    if (s.restartsChecked)
        entry(Diamond(x + 4, y - 4, kUnconfirmedColour),
              std::to_string(s.unconfirmed) + " unconfirmed (no restart seen)", 230);
    std::string timeout = std::to_string(s.timeouts) + " timed out";
    if (in.timeoutS)
        timeout += " (" + Label(*in.timeoutS) + ")";
    entry(Cross(x + 4, y - 4, kTimeoutColour), timeout, 180);
    // Width 0 because nothing follows. An entry added after this one needs a real width here, or
    // it would be drawn over this text.
    entry(Cross(x + 4, y - 4, kFailedColour), std::to_string(s.failures) + " failed", 0);
    return svg;
}

// The first fixes round the truth, on one scale for east and north so that a circle stays
// round, with the CEP circles centred on the truth.
constexpr double kMapTop = 500, kMapSize = 320;
constexpr double kMapX0 = (TtffPlot::kWidth - kMapSize) / 2;

// One fix with both offsets is enough to bring in the third panel and the taller drawing; Svg uses
// this single answer for both, so they cannot disagree.
bool HasOffsets(const TtffPlot::Input& in) {
    return std::any_of(in.starts.begin(), in.starts.end(), [](const StartRecord& s) {
        return s.result == StartResult::Fix && s.errorEastM && s.errorNorthM;
    });
}

std::string AccuracyPanel(const TtffPlot::Input& in) {
    const CampaignSummary& s = in.summary;
    // Starts at 1 m, so that fixes lying exactly on the truth still give a scale with a width
    // above zero.
    double reach = 1.0;
    for (const StartRecord& start : in.starts) {
        if (start.result == StartResult::Fix && start.errorEastM && start.errorNorthM)
            reach = std::max({reach, std::abs(*start.errorEastM), std::abs(*start.errorNorthM)});
    }
    // Widens the map so that the CEP95 circle fits inside the frame even where it reaches beyond
    // the fixes' own offsets.
    reach = std::max(reach, s.cep95M.value_or(0));
    const double step = TickStep(2 * reach, 6);
    // Rounding up to a whole number of steps puts a grid line on zero, as the range is symmetric.
    // A reach of 3.2 m gives a step of 2, then ceil(3.456 / 2) * 2 = 4, so the lines fall at -4,
    // -2, 0, 2 and 4.
    const double hi = std::ceil(reach * 1.08 / step) * step;
    const Axis east{-hi, hi, kMapX0, kMapX0 + kMapSize};
    const Axis north{-hi, hi, kMapTop + kMapSize, kMapTop};
    std::string svg = Text(TtffPlot::kWidth / 2.0, kMapTop - 12, "First fixes round the truth",
                           "middle", " font-size=\"14\"");
    const auto ticks = static_cast<int>(std::floor(2 * hi / step + 1e-6));
    for (int i = 0; i <= ticks; ++i) {
        const double v = -hi + i * step;
        const std::string label = CampaignReport::NumberText(v, 3);
        svg += Line(east(v), kMapTop, east(v), kMapTop + kMapSize, "stroke=\"#e4e4e4\"");
        svg += Text(east(v), kMapTop + kMapSize + 16, label);
        svg += Line(kMapX0, north(v), kMapX0 + kMapSize, north(v), "stroke=\"#e4e4e4\"");
        svg += Text(kMapX0 - 6, north(v) + 4, label, "end");
    }
    svg += Frame(kMapX0, kMapTop, kMapSize, kMapSize);
    // The lines through the truth come after the grid, so their darker grey covers the light line
    // already drawn at zero.
    svg += Line(east(0), kMapTop, east(0), kMapTop + kMapSize, "stroke=\"#aaa\"");
    svg += Line(kMapX0, north(0), kMapX0 + kMapSize, north(0), "stroke=\"#aaa\"");
    // Turns a radius in metres into drawing units: with hi at 4 m the map has 320 / 8 = 40 units
    // per metre, so a radius of 1.5 m is drawn as 60.
    const double perMetre = kMapSize / (2 * hi);
    double legendY = kMapTop + 20;
    const double legendX = kMapX0 + kMapSize + 24;
    for (const auto& [radius, colour, name] :
         {std::tuple{s.cep50M, kMedianColour, "CEP50"}, {s.cep95M, kP95Colour, "CEP95"}}) {
        // A missing radius is skipped before legendY moves on, so the rows that remain close up
        // without a gap.
        if (!radius)
            continue;
        svg += "<circle cx=\"" + Num(east(0)) + "\" cy=\"" + Num(north(0)) + "\" r=\"" +
               Num(*radius * perMetre) + "\" fill=\"none\" stroke=\"" + colour +
               "\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>\n";
        svg += Text(legendX, legendY,
                    std::string(name) + " " + CampaignReport::NumberText(*radius, 2) + " m",
                    "start", std::string(" fill=\"") + colour + "\"");
        legendY += 18;
    }
    if (s.drms2M)
        svg += Text(legendX, legendY, "2DRMS " + CampaignReport::NumberText(*s.drms2M, 2) + " m",
                    "start");
    for (const StartRecord& start : in.starts) {
        if (start.result == StartResult::Fix && start.errorEastM && start.errorNorthM)
            svg += "<circle cx=\"" + Num(east(*start.errorEastM)) + "\" cy=\"" +
                   Num(north(*start.errorNorthM)) + "\" r=\"3\" fill=\"" + kPointColour +
                   "\" fill-opacity=\"0.7\"/>\n";
    }
    // Drawn after the fixes so that the truth stays visible beneath a dense cluster of them.
    svg += Cross(east(0), north(0), "#222");
    svg += Text(TtffPlot::kWidth / 2.0, kMapTop + kMapSize + 36, "east (m)");
    const double labelX = kMapX0 - 46, labelY = kMapTop + kMapSize / 2;
    svg += UpwardText(labelX, labelY, "north (m)");
    return svg;
}

} // namespace

std::string TtffPlot::Subtitle(std::optional<int64_t> utcMs, const std::optional<std::string>& port,
                               const std::optional<std::string>& versionText,
                               const std::string& timeScale) {
    std::string text;
    // Puts the separator before a part only when something already stands there. Empty parts are
    // dropped, so absent values can be passed as empty strings without leaving a stray dot.
    const auto add = [&text](const std::string& part) {
        if (part.empty())
            return;
        if (!text.empty())
            text += " \u00b7 ";
        text += part;
    };
    if (utcMs) {
        // "2026-12-24T10:00:00.123Z" to the minute.
        const std::string utc = CampaignReport::UtcText(*utcMs);
        // Characters 0 to 9 are the date and 11 to 15 the hour and minute, with the T between them
        // skipped. This relies on the fixed layout of UtcText, as substr throws when its start
        // lies past the end of the text.
        add(utc.substr(0, 10) + " " + utc.substr(11, 5) + " UTC");
    }
    add(port.value_or(""));
    add(versionText.value_or(""));
    add(timeScale);
    return text;
}

std::string TtffPlot::Title(const std::optional<std::string>& versionText,
                            const std::optional<std::string>& mode, int n) {
    // An empty version text is treated like a missing one, so the title never opens with a bare
    // separator.
    std::string title = versionText && !versionText->empty() ? *versionText : "receiver unknown";
    title += " \u00b7 " + (mode ? *mode + " start" : std::string("mixed modes"));
    title += " \u00b7 n = " + std::to_string(n);
    return title;
}

std::string TtffPlot::Svg(const Input& in) {
    // The floor of 1 s gives a usable scale when no start had a fix, and keeps TickStep's range
    // above zero.
    double top = 1.0;
    for (const StartRecord& s : in.starts) {
        if (s.result == StartResult::Fix && s.ttffMs)
            top = std::max(top, static_cast<double>(*s.ttffMs) / 1000.0);
    }
    // One scale for both panels, from 0 to a round value above the slowest fix.
    const double step = TickStep(top, 6);
    // The 8 % of headroom keeps the slowest fix below the top edge, where the crosses and diamonds
    // sit. A slowest fix of 35 s has a step of 10 and gives 40; one of 30 s has a step of 5 and
    // gives 35.
    const double hi = std::ceil(top * 1.08 / step) * step;

    const bool accuracy = HasOffsets(in);
    const int height = accuracy ? kAccuracyHeight : kHeight;
    std::string svg = Header(height);
    // Without a subtitle the title keeps its place, so that the plot stays as it was.
    svg += Text(kWidth / 2.0, in.subtitle.empty() ? 30 : 22, in.title, "middle",
                " font-size=\"18\" font-weight=\"bold\"");
    if (!in.subtitle.empty())
        svg += Text(kWidth / 2.0, 40, in.subtitle, "middle", " font-size=\"12\" fill=\"#555\"");
    svg += PanelTitles();
    svg += PerStartPanel(in, Axis{0.0, hi, kBottom, kTop});
    svg += DistributionPanel(in, Axis{0.0, hi, kRightX0, kRightX1});
    svg += Legend(in);
    if (accuracy)
        svg += AccuracyPanel(in);
    svg += "</svg>\n";
    return svg;
}

std::string TtffPlot::CompareSvg(const std::string& title, const Campaign& base,
                                 const Campaign& now) {
    constexpr double kX0 = 90, kX1 = 870;
    constexpr const char* kNewColour = "#d62728";
    // The scale covers both campaigns, so that their curves can be compared by eye on one axis.
    double top = 1.0;
    for (const Campaign* c : {&base, &now})
        for (double ms : c->ttffMs)
            top = std::max(top, ms / 1000.0);
    const double step = TickStep(top, 6);
    const Axis x{0.0, std::ceil(top * 1.08 / step) * step, kX0, kX1};
    const Axis y{0.0, 1.0, kBottom, kTop};
    std::string svg = Header(kHeight);
    svg += Text(kWidth / 2.0, 30, title, "middle", " font-size=\"18\" font-weight=\"bold\"");
    svg += SecondsAxis(x, false, kTop, kBottom);
    svg += ShareAxis(y, kX0, kX1);
    svg += Frame(kX0, kTop, kX1 - kX0, kBottom - kTop);
    double legendX = kX0;
    for (const auto& [c, colour] : {std::pair{&base, kPointColour}, {&now, kNewColour}}) {
        std::vector<double> seconds;
        for (const double ms : c->ttffMs)
            seconds.push_back(ms / 1000.0);
        // Each curve is divided by its own campaign's count of starts, so campaigns of different
        // lengths compare as shares. A count of zero leaves out the curve but keeps the legend
        // entry.
        svg += Distribution(x, y, std::move(seconds), static_cast<double>(c->starts), colour);
        std::string label = c->label;
        if (c->medianMs) {
            // Comparing the address tells which campaign is being drawn: the base's label goes to
            // the bottom and the other's to the top, so close medians stay readable.
            svg += Marker(x, false, *c->medianMs / 1000.0, colour, "median", kTop, kBottom,
                          c == &base ? kBottom - 8 : kTop + 14);
            label += ", median " + Label(*c->medianMs / 1000.0);
        }
        const double ly = kBottom + 58;
        svg += Line(legendX, ly - 4, legendX + 24, ly - 4,
                    std::string("stroke=\"") + colour + "\" stroke-width=\"2\"");
        svg += Text(legendX + 30, ly, label, "start");
        // Half the panel's width for each entry puts the legends at 90 and 480; a long label in
        // the first can run into the second.
        legendX += (kX1 - kX0) / 2;
    }
    svg += Text((kX0 + kX1) / 2, kBottom + 36, "TTFF (s)");
    svg += UpwardText(kX0 - 50, (kTop + kBottom) / 2, "starts fixed");
    svg += "</svg>\n";
    return svg;
}

std::string TtffPlot::ReceiversSvg(const std::string& title, const std::vector<Receiver>& receivers,
                                   std::optional<double> timeoutS) {
    // Eight colours told apart on screen and in print, one per receiver at most.
    static constexpr const char* kColours[] = {"#1f6fb4", "#d62728", "#2ca02c", "#9467bd",
                                               "#ff7f0e", "#17becf", "#8c564b", "#e377c2"};
    double top = 1.0;
    int n = 1;
    for (const Receiver& r : receivers) {
        for (const StartRecord& s : r.starts) {
            // The axis runs to the highest start number of any receiver, so a receiver with fewer
            // starts still lines up with the others.
            n = std::max(n, s.number);
            if (s.result == StartResult::Fix && s.ttffMs)
                top = std::max(top, static_cast<double>(*s.ttffMs) / 1000.0);
        }
    }
    const double step = TickStep(top, 6);
    const double hi = std::ceil(top * 1.08 / step) * step;
    const Axis y{0.0, hi, kBottom, kTop};
    const Axis x{0.5, n + 0.5, kLeftX0, kLeftX1};
    const Axis cx{0.0, hi, kRightX0, kRightX1};
    const Axis cy{0.0, 1.0, kBottom, kTop};
    // Two legend entries share a row, rounded up: five receivers need 3 rows and add 36 units of
    // height. The minimum of 1 keeps the plain height when the list is empty.
    const double rows = std::max<size_t>(1, (receivers.size() + 1) / 2);
    const int height = kHeight + static_cast<int>((rows - 1) * 18);

    std::string svg = Header(height);
    svg += Text(kWidth / 2.0, 30, title, "middle", " font-size=\"18\" font-weight=\"bold\"");
    svg += PanelTitles();
    svg += SecondsAxis(y, true, kLeftX0, kLeftX1);
    svg += StartNumbers(x, n);
    svg += SecondsAxis(cx, false, kTop, kBottom);
    svg += ShareAxis(cy, kRightX0, kRightX1);
    svg += Frame(kLeftX0, kTop, kLeftX1 - kLeftX0, kBottom - kTop);
    svg += Frame(kRightX0, kTop, kRightX1 - kRightX0, kBottom - kTop);
    // Within a start, the receivers' marks sit side by side across most of its width.
    const double slot = (x(1.0) - x(0.0)) * 0.7 / static_cast<double>(receivers.size());
    for (size_t i = 0; i < receivers.size(); ++i) {
        // The colours repeat from the ninth receiver on, so beyond eight the colour alone no
        // longer tells two receivers apart.
        const char* colour = kColours[i % std::size(kColours)];
        // Centres the group on the start's position: three receivers stand at -1, 0 and +1 slots,
        // two at -0.5 and +0.5. Inside the loop the size is at least 1, so the unsigned
        // subtraction cannot wrap.
        const double offset = (static_cast<double>(i) - (receivers.size() - 1) / 2.0) * slot;
        std::vector<double> ttff;
        for (const StartRecord& s : receivers[i].starts) {
            const double px = x(s.number) + offset;
            if (s.result == StartResult::Fix && s.ttffMs) {
                const double seconds = static_cast<double>(*s.ttffMs) / 1000.0;
                ttff.push_back(seconds);
                svg += "<circle cx=\"" + Num(px) + "\" cy=\"" + Num(y(seconds)) +
                       "\" r=\"3.5\" fill=\"" + colour + "\"/>\n";
            } else if (s.result == StartResult::Unconfirmed) {
                // Colour stands for the receiver here, so the shape alone carries the result;
                // timeouts and failures share the cross, and the key under the panel explains both
                // shapes.
                svg += Diamond(px, kTop, colour);
            } else {
                svg += Cross(px, kTop, colour);
            }
        }
        svg += Distribution(cx, cy, std::move(ttff),
                            static_cast<double>(receivers[i].starts.size()), colour);
        // Even indexes start at 70 and odd ones at 495, half of the span across both panels. This
        // must agree with the row count used for the height, or the last row would fall outside
        // the drawing.
        const double lx = kLeftX0 + static_cast<double>(i % 2) * (kRightX1 - kLeftX0) / 2;
        const size_t row = i / 2; // two to a row
        const double ly = kBottom + 58 + static_cast<double>(row) * 18;
        svg += "<circle cx=\"" + Num(lx + 4) + "\" cy=\"" + Num(ly - 4) + "\" r=\"3.5\" fill=\"" +
               colour + "\"/>\n";
        svg += Text(lx + 12, ly, receivers[i].label, "start");
    }
    std::string key = "cross: no fix (timeout";
    if (timeoutS)
        key += " " + Label(*timeoutS);
    key += ") or failed \u00b7 diamond: unconfirmed";
    svg += Text((kLeftX0 + kLeftX1) / 2, kBottom + 36, "start \u00b7 " + key);
    svg += Text((kRightX0 + kRightX1) / 2, kBottom + 36, "TTFF (s)");
    svg += "</svg>\n";
    return svg;
}
