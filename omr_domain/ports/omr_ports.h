#pragma once
// The ports through which the application hands results to the outside world. Both are
// asynchronous (QCoro tasks awaited on the UI event loop) and stateless from the caller's view.

#include "omr_domain/entities/omr_entities.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

// Turns the results (in list order) into the bytes of one export file: UTF-8 text without a
// byte-order mark. Never touches the file system or the network; writing is the caller's job.
class IResultExporter {
public:
    virtual ~IResultExporter() = default;
    virtual QCoro::Task<QByteArray> exportResults(QList<OmrSheetResult> results,
                                                  ExamTemplate examTemplate) const = 0;
};

// Delivers the results to a remote service. True when the service accepted them; never throws.
class IRemoteServiceConnector {
public:
    virtual ~IRemoteServiceConnector() = default;
    virtual QCoro::Task<bool> sendResults(QList<OmrSheetResult> results, ExamTemplate examTemplate) = 0;
};
