#pragma once
// Which exam template a velumo-cli command reads against, and the listing of the built-in ones.

#include "tools/cli/cli_arguments.h"

#include <QList>
#include <QString>
#include <variant>

struct CliTemplateChoice {
    ExamTemplate examTemplate;
    // Warnings about the typed key (see answerKeyNotes), for standard error.
    QStringList notes;
};

// --key builds an ad-hoc template; --template picks one of the templates by id; neither gives the
// default active template of the program. An unknown id is an argument error.
std::variant<CliTemplateChoice, CliArgumentError> chooseCliTemplate(const CliOptions& options,
                                                                    const QList<ExamTemplate>& templates,
                                                                    const QString& defaultTemplateId,
                                                                    qint64 nowMsSinceEpoch);

// One line per template: id, question and choice counts, penalty, family, title; the default one
// marked with "*".
QString templatesListing(const QList<ExamTemplate>& templates, const QString& defaultTemplateId);
