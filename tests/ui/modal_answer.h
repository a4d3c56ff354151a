#pragma once
// Answering modal windows that the code under test opens with exec(). The answer is
// scheduled before the code runs and polls until the modal window is up, so that an
// early spin of the event loop cannot make it miss. A modal window that never comes up
// fails the test when the answer goes out of scope; one that comes up but is never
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
#include <vector>

namespace famenu::testing {

inline constexpr int kModalLimitMs = 10000;

// The answer to the next visible modal window of type T. Keep it in a variable for as
// long as the code under test runs: at the end of its scope the window must have come up.
template <class T>
class [[nodiscard]] ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(T&)> answer) : state_(std::make_unique<State>())
    {
        State* state = state_.get();  // owns the timer, so it outlives every timeout
        state->clock.start();
        QObject::connect(&state->timer, &QTimer::timeout, qApp, [state, answer = std::move(answer)] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* window = qobject_cast<T*>(modal); window != nullptr && window->isVisible()) {
                state->timer.stop();  // before answering: the answer may open the next modal window
                state->cameUp = true;
                answer(*window);
            } else if (state->clock.elapsed() > kModalLimitMs) {
                state->timer.stop();
                state->gaveUp = true;
                ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " came up in time";
                if (modal != nullptr)
                    modal->close();
            }
        });
        state->timer.start(5);
    }

    ~ModalAnswer()
    {
        if (!state_)
            return;
        state_->timer.stop();
        if (!state_->cameUp && !state_->gaveUp)
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " came up";
    }

    ModalAnswer(ModalAnswer&&) noexcept = default;
    ModalAnswer& operator=(ModalAnswer&&) = delete;

private:
    struct State {
        QTimer timer;
        QElapsedTimer clock;
        bool cameUp = false;
        bool gaveUp = false;
    };
    std::unique_ptr<State> state_;
};

template <class T>
ModalAnswer<T> answerNextModal(std::function<void(T&)> answer)
{
    return ModalAnswer<T>(std::move(answer));
}

// While it lives, presses the default button of every message box that comes up and
// keeps each box's text, so that a test can count the real boxes.
class MessageBoxWatcher {
public:
    MessageBoxWatcher()
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible())
                return;
            texts_.push_back(box->text().toStdString());
            QAbstractButton* button = box->defaultButton();
            if (button == nullptr)
                button = box->buttons().value(0);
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
