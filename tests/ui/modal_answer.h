#pragma once
// Answering modal windows that the code under test opens with exec(). The answer is
// scheduled before the code runs and polls until the modal window is up, so that an
// early spin of the event loop cannot make it miss; a modal window that is never
// answered is closed after a time limit, so that the test fails instead of hanging.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace famenu::testing {

inline constexpr int kModalLimitMs = 10000;

// Runs answer on the next visible modal window of type T.
template <class T>
void answerNextModal(std::function<void(T&)> answer)
{
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* window = qobject_cast<T*>(modal); window != nullptr && window->isVisible()) {
            timer->stop();  // before answering: the answer may open the next modal window
            timer->deleteLater();
            answer(*window);
        } else if (clock->elapsed() > kModalLimitMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " came up";
            if (modal != nullptr) modal->close();
        }
    });
    timer->start(5);
}

// While it lives, presses the default button of every message box that comes up and
// keeps each box's text, so that a test can count the real boxes.
class MessageBoxWatcher {
public:
    MessageBoxWatcher()
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            texts_.push_back(box->text().toStdString());
            QAbstractButton* button = box->defaultButton();
            if (button == nullptr) button = box->buttons().value(0);
            button->click();
        });
        timer_.start(5);
    }

    const std::vector<std::string>& texts() const { return texts_; }

private:
    QTimer timer_;
    std::vector<std::string> texts_;
};

}  // namespace famenu::testing
