#pragma once

#include "base/Prompter.h"

#include <QStringList>

// A user for the fuzz targets: answers every question with `answer`, picks
// `fileName` in every file chooser and keeps the messages shown.
class AnsweringPrompter final : public Prompter {
  public:
    PromptAnswer answer = PromptAnswer::Yes;
    std::optional<QString> fileName;
    QStringList messages;
    // Counts only calls to question, never plain messages, so the questions asked can be told
    // apart from the shown text in `messages`.
    int questions = 0;

    void message(const QString& text, PromptIcon) override { messages << text; }
    // The default button passed in is ignored, so `answer` holds even where the code would offer
    // another choice.
    PromptAnswer question(const QString& text, PromptButtons, PromptAnswer, PromptIcon) override {
        ++questions;
        messages << text;
        return answer;
    }
    std::optional<QString> password(const QString&, const QString&, bool) override { return std::nullopt; }
    bool confirmWord(const QString&, const QString&, const QString&, const QString&) override {
        return false;
    }
    std::optional<QString> openFileName(const QString&, const QString&, const QStringList&) override {
        return fileName;
    }
    std::optional<QString> saveFileName(const QString&, const QString&, const QStringList&,
                                        const QString&) override {
        return fileName;
    }
    std::optional<QString> folderName(const QString&, const QString&) override { return std::nullopt; }
    void sound(PromptSound) override {}
};
