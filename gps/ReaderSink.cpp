#include "gps/ReaderSink.h"

#include "app/CFixoraApp.h"
#include "app/CMainSheet.h"
#include "control/CSetting.h"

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
    // A line longer than its buffer has gone to the log as it came; only its end is left.
    if (dropped > 0)
        page->WriteLogLine(line, 0);
    else
        page->WriteLogLine(line, static_cast<size_t>(length));
}

void ReaderSink::OnOverflow(const char* bytes, int length) {
    if (CSetting* page = Page())
        page->WriteLogPart(bytes, static_cast<size_t>(length));
}

void ReaderSink::OnSentence(const char* sentence, int) {
    m_app.ParseSentence(sentence);
}
