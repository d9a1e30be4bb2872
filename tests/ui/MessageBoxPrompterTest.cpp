#include "app/ui/MessageBoxPrompter.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Runs `act` on each modal window that comes to the front, in turn, until
// `steps` is empty; a window that does not come within a few seconds fails
// the test and ends the wait.
void answerModals(std::vector<std::function<void(QWidget*)>> steps) {
    auto queue = std::make_shared<std::vector<std::function<void(QWidget*)>>>(std::move(steps));
    auto seen = std::make_shared<QWidget*>(nullptr);
    auto* timer = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    QObject::connect(timer, &QTimer::timeout, [timer, queue, seen, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != *seen && modal->isVisible()) {
            *seen = modal;
            auto act = queue->front();
            queue->erase(queue->begin());
            if (queue->empty())
                timer->deleteLater();
            else
                *deadline = QDeadlineTimer(5000);
            act(modal);
            return;
        }
        if (deadline->hasExpired()) {
            ADD_FAILURE() << "a dialog did not open";
            timer->deleteLater();
            if (modal)
                modal->close();
        }
    });
    timer->start(5);
}

QString labelText(QWidget* box) {
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    return label ? label->text() : QString();
}
} // namespace

// A name the user typed with markup in it shows as typed in every message
// and question, never as formatted text.
TEST(MessageBoxPrompter, ShowsTextsAsTheyAre) {
    MessageBoxPrompter prompter;
    const QString text = QStringLiteral("Remove <b>x</b> & <i>y</i>?");
    for (bool question : {false, true}) {
        SCOPED_TRACE(question ? "question" : "message");
        Qt::TextFormat format = Qt::RichText;
        QString shown;
        answerModals({[&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            format = box->textFormat();
            shown = labelText(box);
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            box->reject();
        }});
        if (question)
            prompter.question(text, PromptButtons::YesNo, PromptAnswer::No, PromptIcon::Question);
        else
            prompter.message(text, PromptIcon::Error);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(shown, text);
    }
}

// A name typed without its extension is completed before the chooser closes,
// so that replacing an existing "name.holi" is asked first; No keeps the
// chooser open and the file as it was.
TEST(MessageBoxPrompter, SaveChooserAsksBeforeReplacingTheNameWithItsSuffix) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("name.holi"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    MessageBoxPrompter prompter;
    QString question;
    bool askedAgain = false;
    auto typeName = [&](QWidget* w) {
        auto* chooser = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(chooser, nullptr);
        auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("name"));
        // accept() asks its question in a loop of its own; answer it from there.
        QTimer::singleShot(0, chooser, [chooser] { QMetaObject::invokeMethod(chooser, "accept"); });
    };
    answerModals({typeName,
                  [&](QWidget* w) {
                      auto* box = qobject_cast<QMessageBox*>(w);
                      ASSERT_NE(box, nullptr);
                      question = box->text();
                      box->button(QMessageBox::No) ? box->button(QMessageBox::No)->click() : box->reject();
                  },
                  [&](QWidget* w) {
                      // The chooser is still there after No.
                      askedAgain = qobject_cast<QFileDialog*>(w) != nullptr;
                      w->close();
                  }});
    const std::optional<QString> chosen =
        prompter.saveFileName(QString(), dir.path(),
                              {QStringLiteral("Supported Files (*.holi)"), QStringLiteral("All files (*.*)")},
                              QStringLiteral("holi"));
    EXPECT_FALSE(chosen.has_value());
    EXPECT_TRUE(question.contains(QStringLiteral("name.holi"))) << question.toStdString();
    EXPECT_TRUE(askedAgain);
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("kept"));
}
