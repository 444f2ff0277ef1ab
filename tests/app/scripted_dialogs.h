// The operator's side of the window's dialogs, scripted by a test: every
// message is recorded, questions are answered from a queue, file dialogs
// return the names queued (nothing = cancel), the document opener returns
// the code set.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/dialogs.h"

namespace kerflow {

struct TShownMessage {
  QString Text;
  QString Caption;
  int Flags = 0;
};

struct TDialogScript {
  std::vector<TShownMessage> Messages;
  std::deque<int> Answers;  // for questions (flags 36, 35); empty: No
  std::deque<std::optional<QString>> OpenNames;  // empty queue: cancel
  std::deque<std::optional<QString>> SaveNames;
  std::vector<TFileDialogSpec> OpenSpecs;
  std::vector<TFileDialogSpec> SaveSpecs;
  int DocumentResult = 42;
  std::vector<QString> OpenedDocuments;
  // The layer dialog: the rows it was shown, and the picks to answer with
  // (an empty queue: cancel).
  std::vector<QList<TLayerRow>> LayerRowsShown;
  std::deque<QStringList> LayerPicks;
  // Typed lines (preset names) to answer with; an empty queue: cancel.
  std::deque<std::optional<QString>> TextAnswers;
  std::vector<QString> TextAsked;  // the labels asked with
  // Called on every message before it is answered.
  std::function<void(const TShownMessage&)> OnMessage;
};

class TScriptedDialogs final : public TDialogs {
 public:
  explicit TScriptedDialogs(std::shared_ptr<TDialogScript> script)
      : script_(std::move(script)) {}

  int MessageBox(QWidget*, const QString& text, const QString& caption,
                 int flags) override {
    script_->Messages.push_back({text, caption, flags});
    if (script_->OnMessage) script_->OnMessage(script_->Messages.back());
    if (flags != 36 && flags != kMbQuestionYesNoCancel) return 1;
    if (script_->Answers.empty()) return 7;
    const int answer = script_->Answers.front();
    script_->Answers.pop_front();
    return answer;
  }

  std::optional<QString> OpenFile(QWidget*,
                                  const TFileDialogSpec& spec) override {
    script_->OpenSpecs.push_back(spec);
    return Next(script_->OpenNames);
  }

  std::optional<QString> SaveFile(QWidget*,
                                  const TFileDialogSpec& spec) override {
    script_->SaveSpecs.push_back(spec);
    return Next(script_->SaveNames);
  }

  int OpenDocument(const QString& path) override {
    script_->OpenedDocuments.push_back(path);
    return script_->DocumentResult;
  }

  std::optional<QString> AskText(QWidget*, const QString&, const QString& label,
                                 const QString&) override {
    script_->TextAsked.push_back(label);
    return Next(script_->TextAnswers);
  }

  std::optional<QStringList> PickLayers(QWidget*,
                                        const QList<TLayerRow>& rows) override {
    script_->LayerRowsShown.push_back(rows);
    if (script_->LayerPicks.empty()) return std::nullopt;
    const QStringList pick = script_->LayerPicks.front();
    script_->LayerPicks.pop_front();
    return pick;
  }

 private:
  static std::optional<QString> Next(
      std::deque<std::optional<QString>>& names) {
    if (names.empty()) return std::nullopt;
    const bool chosen = names.front().has_value();
    const QString name = chosen ? *names.front() : QString();
    names.pop_front();
    if (!chosen) return std::nullopt;
    return name;
  }

  std::shared_ptr<TDialogScript> script_;
};

}  // namespace kerflow
