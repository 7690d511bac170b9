/*
 * Sends message boxes to Show, which records the text and then blocks the caller in an event loop
 * on the UI thread. One timer runs the callback inside that loop, and another polls for the moment
 * to quit.
 */
#include "support/WaitingMessageBoxes.h"

#include "support/TestEnv.h"

#include "platform/MessageBox.h"
#include "platform/UiThread.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

WaitingMessageBoxes::WaitingMessageBoxes(WhileOpen whileOpen, int holdMs)
    : m_whileOpen(std::move(whileOpen)), m_holdMs(holdMs) {
    SetMessageBoxSink([this](const CString& text, UINT) { return Show(text.ToUtf8()); });
}

WaitingMessageBoxes::~WaitingMessageBoxes() {
    InstallRecordingMessageSink();
}

int WaitingMessageBoxes::OpenNow() const {
    return m_open;
}

int WaitingMessageBoxes::MostOpenAtOnce() const {
    return m_mostOpen;
}

int WaitingMessageBoxes::Show(const std::string& text) {
    RecordMessage(text);
    // A real box is shown by the UI thread, and a worker that asks for one waits for it.
    UiThread::Invoke([&] {
        // Boxes nest when one is shown from inside another's loop: the second raises m_open to 2,
        // and the peak keeps that.
        m_mostOpen = std::max(m_mostOpen, ++m_open);
        QEventLoop loop;
        bool whileOpenDone = !m_whileOpen;
        QElapsedTimer since;
        since.start();
        QTimer::singleShot(0, &loop, [&] {
            if (m_whileOpen)
                m_whileOpen(text);
            whileOpenDone = true;
            // The hold counts from the callback's return: with 100 ms and a callback taking 300,
            // the box closes after about 400.
            since.restart();
        });
        QTimer turn;
        QObject::connect(&turn, &QTimer::timeout, &loop, [&] {
            static constexpr qint64 kHangGuardMs = 20000;
            if ((whileOpenDone && since.elapsed() >= m_holdMs) || MessageBoxesClosed() ||
                since.elapsed() > kHangGuardMs)
                loop.quit();
        });
        turn.start(1);
        loop.exec();
        --m_open;
    });
    return IDOK;
}
