/*
 * Queues an action for the folder browser on a zero timer, so it must be called before the code
 * that opens the browser and blocks in its event loop.
 */
#include "tests/support_ui/FolderBrowserSteps.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace pelkin::test {

void WhenBrowserShows(std::function<void(FolderBrowserDialog&)> action)
{
    QTimer::singleShot(0, [action] {
        // 500 rounds of 10 ms make up the five seconds; qWait handles events meanwhile, so the
        // browser can still come up.
        for (int i = 0; i < 500; ++i) {
            if (auto* browser = qobject_cast<FolderBrowserDialog*>(QApplication::activeModalWidget())) {
                action(*browser);
                if (browser->isVisible())
                    browser->reject();
                return;
            }
            QTest::qWait(10);
        }
        QFAIL("no folder browser was shown");
    });
}

}  // namespace pelkin::test
