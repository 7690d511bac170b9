/*
 * Keeps the four reports of a run together and takes each through ReportFile's steps. Clash needs
 * no open file and comes first, Open follows, and each Write method then both fills and closes its
 * file. CSV rows go straight to the public csv member instead. All four watch the same StopSignals
 * count.
 */
#include "tools/ttff/ReportOutputs.h"

#include "tools/ttff/StopSignals.h"
#include "tools/ttff/TtffConsole.h"

#include <utility>

namespace {

// The options that name outputs, in the order they are opened.
constexpr const char* kOutputs[] = {"csv", "json", "svg", "html"};

// The text is built only for an open file. Write's result can be dropped, because a failure stays
// in the file and Close returns it; a file never opened closes as true.
bool WriteText(ReportFile& file, const std::function<std::string()>& text) {
    if (file.IsOpen())
        file.Write(text());
    return file.Close();
}

} // namespace

ReportOutputs::ReportOutputs()
    : csv(TtffConsole::kProgram, StopSignals::Count()),
      json(TtffConsole::kProgram, StopSignals::Count()),
      svg(TtffConsole::kProgram, StopSignals::Count()),
      html(TtffConsole::kProgram, StopSignals::Count()) {}

std::string ReportOutputs::Clash(const OptionTable::Values& values,
                                 const std::vector<std::string>& inputs) {
    std::vector<std::pair<std::string, std::string>> outputs;
    for (const char* option : kOutputs) {
        if (values.Has(option))
            outputs.emplace_back(option, values.Get(option));
    }
    return ReportFile::NameClash(outputs, inputs);
}

bool ReportOutputs::Open(const OptionTable::Values& values) {
    ReportFile* files[] = {&csv, &json, &svg, &html};
    // files and kOutputs are matched by index, so a new report goes at the same place in both.
    for (size_t i = 0; i < std::size(kOutputs); ++i) {
        if (values.Has(kOutputs[i]) && !files[i]->Open(values.Get(kOutputs[i])))
            return false;
    }
    return true;
}

bool ReportOutputs::AnyOpen() const {
    return csv.IsOpen() || json.IsOpen() || svg.IsOpen() || html.IsOpen();
}

void ReportOutputs::AllowSignalsSoFar() {
    for (ReportFile* file : {&csv, &json, &svg, &html})
        file->AllowSignalsSoFar();
}

bool ReportOutputs::WriteJson(const std::function<void(std::FILE*)>& write) {
    // The stream is buffered, so a failure may show only when Close flushes it.
    if (std::FILE* out = json.IsOpen() ? json.Stream() : nullptr)
        write(out);
    return json.Close();
}

bool ReportOutputs::WriteSvg(const std::function<std::string()>& plot) {
    return WriteText(svg, plot);
}

bool ReportOutputs::WriteHtml(const std::function<std::string()>& page) {
    return WriteText(html, page);
}
