#pragma once
// The session database's record of a template and of a result: every field, so that a value read
// back equals the value written (the sheet object of the exports leaves out the scores, the images,
// the corners and the resolved strips, so it cannot rebuild a result).
//
// Reading is strict: a record that lacks a field or holds the wrong type throws SessionRecordError;
// the caller treats such a database as damaged rather than inventing values.

#include "omr_domain/entities/omr_entities.h"

#include <QByteArray>
#include <stdexcept>

class SessionRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QByteArray sessionRecordOf(const ExamTemplate& examTemplate);
QByteArray sessionRecordOf(const OmrSheetResult& result);
ExamTemplate templateFromSessionRecord(const QByteArray& record);
OmrSheetResult resultFromSessionRecord(const QByteArray& record);
