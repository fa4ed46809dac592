#pragma once
// The data folder's "images" folder, where the images of kept results live. The readers write their
// flat, overlay and source-copy images into a temporary cache that may be emptied at any time; a
// kept result's images are moved out of it so that they are still there after a restart.
//
// Only files that the readers made are moved: the flat and overlay images, and the source image when
// it lies in the same folder as one of them (the cache's copy of it). A source image elsewhere is
// the user's own file and stays where it is. A file that is already gone is left out; the result
// keeps its path and its screens show their placeholder.

#include "omr_domain/entities/omr_entities.h"

#include <QList>
#include <QString>

struct SessionImageMove {
    QString from;
    QString to;
};

class SessionImageFolder {
public:
    explicit SessionImageFolder(QString folder) : m_folder(std::move(folder)) {}

    // Moves the result's images into the folder and rewrites its paths; returns what moved.
    QList<SessionImageMove> adopt(OmrSheetResult& result) const;
    // Puts moved files back where they were (a change that was not saved keeps its old paths).
    static void undo(const QList<SessionImageMove>& moves);
    // Removes the files of the folder that before named and after no longer names.
    void dropReplaced(const OmrSheetResult& before, const OmrSheetResult& after) const;
    // Removes the files of the folder that the result names.
    void drop(const OmrSheetResult& result) const { dropReplaced(result, OmrSheetResult{}); }
    bool holds(const QString& path) const;

private:
    QString m_folder;
    bool moveIn(QString& path, QList<SessionImageMove>& moves) const;
};
