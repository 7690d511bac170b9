#include "gps/ReaderSink.h"

#include "app/CFixoraApp.h"
#include "app/CMainSheet.h"
#include "control/CSetting.h"

#include "platform/TextCodec.h"

void ReaderSink::OnLine(const char* line, int length, int) {
    CSetting* page = m_app.m_pMainSheet ? m_app.m_pMainSheet->m_pSetting : nullptr;
    if (!page)
        return;
    TextCodec::Widen(m_display, line, static_cast<size_t>(length));
    page->QueueConsoleLine(m_display, static_cast<size_t>(length));
    page->WriteLogLine(line, static_cast<size_t>(length));
}

void ReaderSink::OnSentence(const char* sentence, int) {
    m_app.ParseSentence(sentence);
}
