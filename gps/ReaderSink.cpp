#include "gps/ReaderSink.h"

#include "app/CFixoraApp.h"
#include "app/CMainSheet.h"
#include "control/CSetting.h"

#include "gps/ProtocolSetting.h"
#include "platform/TextCodec.h"

CSetting* ReaderSink::Page() const {
    return m_app.m_pMainSheet ? m_app.m_pMainSheet->m_pSetting : nullptr;
}

void ReaderSink::OnLine(const char* line, int length, int dropped) {
    CSetting* page = Page();
    if (!page)
        return;
    TextCodec::Widen(m_display, line, static_cast<size_t>(length));
    page->QueueConsoleLine(m_display, static_cast<size_t>(length));
    if (dropped == 0) {
        page->WriteLogLine(line, static_cast<size_t>(length));
        return;
    }
    // A line longer than its buffer was kept whole here (or, past the limit, what has not gone
    // yet); written now, it goes to the log as a short line does: whole, when logging is on
    // at its end.
    if (m_bStreaming)
        page->WriteLogPart(m_longLine.data(), m_longLine.size(), LineLogFile::Piece::Last);
    else
        page->WriteLogLine(m_longLine.data(), m_longLine.size());
    m_longLine.clear();
    m_bStreaming = false;
}

void ReaderSink::OnOverflow(const char* bytes, int length) {
    m_longLine.append(bytes, static_cast<size_t>(length));
    if (m_longLine.size() < kLongLineLimit)
        return;
    // A stream that never ends its line (a wrong speed, a line held at zero) is not kept in
    // memory: past the limit it goes to the log as it comes. The log is told which piece of
    // the line this is, so that a log opened during the line leaves it out.
    const auto piece = m_bStreaming ? LineLogFile::Piece::Middle : LineLogFile::Piece::First;
    if (CSetting* page = Page())
        page->WriteLogPart(m_longLine.data(), m_longLine.size(), piece);
    m_longLine.clear();
    m_bStreaming = true;
}

void ReaderSink::OnSentence(const char* sentence, int) {
    m_app.ParseSentence(sentence);
}

bool ReaderSink::DetectsReceiver() {
    return ProtocolSetting::Instance().Detects();
}

void ReaderSink::OnBytes(const char* bytes, int length) {
    if (!m_detecting)
        return;
    const ReceiverFamily* family = m_detector.Feed(bytes, static_cast<size_t>(length));
    if (!family)
        return;
    m_detecting = false;
    if (CSetting* page = Page())
        page->OnReceiverFamilySeen(*family, m_detector.Evidence());
}
