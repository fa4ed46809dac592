/*
 * Exercises the per-user image cache folder: how it is created and refused, how images are written
 * into it, and how they are removed again. The fixture points XDG_CACHE_HOME at a temporary
 * folder, so code that looks the cache up by itself lands there too. The tests then call
 * preparePrivateCacheDir(), put small files or links in place and check which survive. The refusal
 * test also runs the single-image and batch scan sources, to show that the folder's error reaches
 * their callers.
 */
#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"
#include "omr_data/sources/engine_bridge/single_image_scan_source.h"
#include "omr_domain/failures/single_image_scan_exception.h"
#include "omr_data/sources/engine_bridge/vision_cache.h"
#include "omr_data/sources/mobile_omr/mobile_omr_files.h"
#include "tests/fakes/fake_engine/fake_engine_layout.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// chown() takes the bare number, so no account has to exist for it. It only has to differ from
// root, which is who runs the ownership part.
constexpr uid_t kOtherUser = 65534; // "nobody"

// lstat() looks at the entry itself and does not follow a link. The mask drops the file type but
// keeps the setuid, setgid and sticky bits, so a stray one of those also breaks a comparison with
// 0700.
mode_t modeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// A failed ASSERT returns from this helper only; the calling test carries on. The bytes are
// flushed when the QFile is destroyed at the end.
void writeFile(const QString& path, const QByteArray& bytes = "x") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Sets access and modification time back by ageSecs. Call it after writeFile(), because writing
// sets the modification time to now again.
void makeOld(const QString& path, qint64 ageSecs) {
    const utimbuf times{::time(nullptr) - ageSecs, ::time(nullptr) - ageSecs};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// Points the per-user cache location at a folder of the test's own for its lifetime.
class VisionCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeEngineLayout::ensureApplication();
        saved = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path()));
        cache = QDir(home.path()).filePath(QStringLiteral("velumo/omr_cache"));
    }
    // A variable that was unset comes back as an empty one, which the XDG rules treat the same
    // way.
    void TearDown() override { qputenv("XDG_CACHE_HOME", saved); }

    QTemporaryDir home;
    QByteArray saved;
    // The expected path only. SetUp() does not create it, so a test can plant a link or a foreign
    // folder under that name first.
    QString cache;
};

} // namespace

TEST_F(VisionCacheTest, TheFolderIsPerUserAndOnlyItsOwnerMayEnterIt) {
    EXPECT_EQ(visionCacheDir(), QDir::toNativeSeparators(cache));
    EXPECT_EQ(preparePrivateCacheDir(cache), std::nullopt);
    EXPECT_EQ(modeOf(cache), 0700u);

    // Made by us earlier, but open to everyone: closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(cache).constData(), 0777), 0);
    // The folder belongs to the running user, so a wrong mode is repaired and reported as success
    // instead of being refused.
    EXPECT_EQ(preparePrivateCacheDir(cache), std::nullopt);
    EXPECT_EQ(modeOf(cache), 0700u);
}

TEST_F(VisionCacheTest, AFolderSomebodyElseMadeOrALinkIsRefused) {
    // Only the parent is made: the last name must stay free for the link.
    QDir().mkpath(QDir(home.path()).filePath(QStringLiteral("velumo")));
    const QString elsewhere = QDir(home.path()).filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, cache));
    const std::optional<QString> link = preparePrivateCacheDir(cache);
    // An assertion, because the optional is dereferenced below.
    ASSERT_TRUE(link.has_value());
    EXPECT_TRUE(link->startsWith(QStringLiteral("Önbellek klasörü kullanılamıyor: "))) << link->toStdString();
    // A single image is not read either: the scan screen shows why.
    const QString image = FakeEngineLayout::writeSheetImage(QDir(home.path()).filePath(QStringLiteral("s.png")));
    try {
        // The test puts no engine under home, yet the message has to be the folder's, so a refused
        // cache folder is what the user hears about.
        test_support::awaitTask(SingleImageScanSource(VisionEngineResolver(home.path(), home.path())).detectPaper(image));
        ADD_FAILURE() << "read through a linked cache folder";
    } catch (const SingleImageScanException& error) {
        EXPECT_EQ(error.message(), *link);
    }
    EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "nothing was written through the link";
    // Removes the link and not the folder it points to, which frees the name for mkdir() below.
    QFile::remove(cache);

    // GTEST_SKIP() returns from the test, so without root the link part above still counts and the
    // rest does not run.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a folder owned by another user can be made only as root";
    }
    ASSERT_TRUE(QDir().mkdir(cache));
    // An open mode alone would be repaired, as the first test shows, so the refusal below comes
    // from the owner.
    ASSERT_EQ(::chmod(QFile::encodeName(cache).constData(), 0777), 0);
    ASSERT_EQ(::chown(QFile::encodeName(cache).constData(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(preparePrivateCacheDir(cache),
              QStringLiteral("Önbellek klasörü kullanılamıyor: %1 (başka bir kullanıcıya ait)")
                  .arg(QDir::toNativeSeparators(cache)));

    // A scan then reads nothing and writes nothing into that folder; every file says why.
    FakeEngineLayout layout;
    const QString sheets = QDir(layout.root()).filePath(QStringLiteral("sheets"));
    QDir().mkpath(sheets);
    FakeEngineLayout::writeSheetImage(QDir(sheets).filePath(QStringLiteral("a.png")));
    FakeEngineLayout::writeSheetImage(QDir(sheets).filePath(QStringLiteral("b.png")));
    const BatchFolderScannerSource scanner(VisionEngineResolver(layout.appDir(), layout.workDir()), 2);
    const ExamTemplate exam{.templateId = QStringLiteral("t"), .questionCount = 3, .choiceCount = 5,
                            .answerKey = {0, 1, 2}};
    // The screens read in batches, the command line streaming: neither reads anything.
    for (const bool streaming : {false, true}) {
        // The lambda is a coroutine, and its capture lives in the closure object and not in the
        // coroutine frame. That is fine while the named variable outlives the await. Folder and
        // template are taken by value, so the frame holds its own copies.
        const auto collect = [streaming](const BatchFolderScannerSource* source, QString folder,
                                         ExamTemplate examTemplate) -> QCoro::Task<QList<BatchScanFileProgress>> {
            QList<BatchScanFileProgress> reports;
            QCoro::AsyncGenerator<BatchScanFileProgress> stream =
                streaming ? source->streamFiles(BatchFolderScannerSource::discoverFiles(folder), examTemplate)
                          : source->scanFolder(folder, examTemplate);
            QCORO_FOREACH(const BatchScanFileProgress& report, stream) {
                reports.append(report);
            }
            co_return reports;
        };
        const QList<BatchScanFileProgress> reports = test_support::awaitTask(collect(&scanner, sheets, exam));
        // One report for each of a.png and b.png: a refused folder fails every file separately and
        // does not end the stream early.
        ASSERT_EQ(reports.size(), 2) << (streaming ? "streaming" : "batches");
        for (const BatchScanFileProgress& report : reports) {
            EXPECT_FALSE(report.result.has_value());
            EXPECT_TRUE(report.failureMessage().contains(QStringLiteral("başka bir kullanıcıya ait")));
        }
    }
    EXPECT_TRUE(QDir(cache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(VisionCacheTest, ImagesAreNewPrivateFilesNeverWrittenThroughAPlantedName) {
    ASSERT_EQ(preparePrivateCacheDir(cache), std::nullopt);
    const QString image = QDir(cache).filePath(QStringLiteral("mob_src_1.jpg"));
    mobile_omr::writeJpegOrThrow(image, cv::Mat(40, 30, CV_8UC3, cv::Scalar::all(200)), 90);
    EXPECT_EQ(modeOf(image), 0600u);

    // A name that is already taken (a file, or a link to somebody else's file) is never written.
    const QString target = QDir(home.path()).filePath(QStringLiteral("victim.txt"));
    writeFile(target, "keep");
    const QString planted = QDir(cache).filePath(QStringLiteral("mob_flat_2.jpg"));
    // The link resolves to a real file, so a write that followed it would replace "keep".
    ASSERT_TRUE(QFile::link(target, planted));
    EXPECT_THROW(mobile_omr::writeJpegOrThrow(planted, cv::Mat(40, 30, CV_8UC3), 90), std::runtime_error);
    // The taken name is our own regular file from above, and it is refused just the same. The
    // pixels are left unset here, as no image is to be written.
    EXPECT_THROW(mobile_omr::writeJpegOrThrow(image, cv::Mat(40, 30, CV_8UC3), 90), std::runtime_error);
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("keep"));
}

TEST_F(VisionCacheTest, CleanupRemovesOnlyOldImagesNoKeptResultRefersTo) {
    ASSERT_EQ(preparePrivateCacheDir(cache), std::nullopt);
    const auto at = [this](const char* name) { return QDir(cache).filePath(QString::fromUtf8(name)); };
    struct Case {
        const char* name;
        qint64 ageSecs;
        bool kept;
        bool removed;
    };
    // A file goes only if it has an engine image's name, is old and is not kept. The second row
    // fails on being kept, the fifth on its age of 60 seconds, and the last on its name; the other
    // three are 7 hours (25200 seconds) old and go.
    const Case cases[] = {
        {"bubblescope_flat_1_2_0.jpg", 7 * 3600, false, true},
        {"bubblescope_overlay_1_2_1.jpg", 7 * 3600, true, false},
        {"mob_src_3.jpg", 7 * 3600, false, true},
        {"pdf_page_4_0_1.png", 7 * 3600, false, true},
        {"mob_flat_5.jpg", 60, false, false},
        {"notes.txt", 7 * 3600, false, false},
    };
    QSet<QString> kept;
    for (const Case& c : cases) {
        writeFile(at(c.name));
        makeOld(at(c.name), c.ageSecs);
        if (c.kept) {
            kept.insert(QDir::toNativeSeparators(at(c.name)));
        }
    }
    // The three are the flat image, mob_src_3 and the PDF page.
    EXPECT_EQ(removeUnreferencedCacheFiles(cache, kept), 3);
    for (const Case& c : cases) {
        EXPECT_EQ(QFileInfo::exists(at(c.name)), !c.removed) << c.name;
    }
}

TEST_F(VisionCacheTest, TheProgramsUpkeepKeepsWhatItsResultsShowAndRemovesTheOldRest) {
    ASSERT_EQ(preparePrivateCacheDir(cache), std::nullopt);
    const auto at = [this](const char* name) { return QDir(cache).filePath(QString::fromUtf8(name)); };
    for (const char* name : {"bubblescope_flat_1_2_0.jpg", "bubblescope_overlay_1_2_1.jpg", "mob_src_3.jpg",
                             "mob_flat_4.jpg"}) {
        writeFile(at(name));
        makeOld(at(name), 7 * 3600);
    }
    // Names two of the four equally old images, so only the reference decides which stay.
    OmrSheetResult shown;
    shown.imagePath = at("mob_src_3.jpg");
    shown.flatImagePath = at("bubblescope_flat_1_2_0.jpg");
    pruneVisionCacheInBackground({shown});
    // It runs in a worker; wait for the two images nobody shows to go.
    const auto gone = [&] {
        return !QFileInfo::exists(at("bubblescope_overlay_1_2_1.jpg")) && !QFileInfo::exists(at("mob_flat_4.jpg"));
    };
    // Polls for at most about 2 seconds (200 times 10 ms) and stops as soon as both are gone.
    for (int i = 0; i < 200 && !gone(); ++i) {
        QThread::msleep(10);
    }
    EXPECT_TRUE(gone());
    EXPECT_TRUE(QFileInfo::exists(at("mob_src_3.jpg")));
    EXPECT_TRUE(QFileInfo::exists(at("bubblescope_flat_1_2_0.jpg")));
}

TEST_F(VisionCacheTest, TheImagesOfFinishedResultsGoButNothingOutsideTheCache) {
    ASSERT_EQ(preparePrivateCacheDir(cache), std::nullopt);
    const QString flat = QDir(cache).filePath(QStringLiteral("bubblescope_flat_1_2_0.jpg"));
    const QString overlay = QDir(cache).filePath(QStringLiteral("bubblescope_overlay_1_2_1.jpg"));
    const QString other = QDir(cache).filePath(QStringLiteral("mob_src_9.jpg"));
    // Named like a cache image on purpose, so only its folder can protect it.
    const QString scanned = QDir(home.path()).filePath(QStringLiteral("mob_src_1.jpg")); // the user's file
    for (const QString& path : {flat, overlay, other, scanned}) {
        writeFile(path);
    }
    OmrSheetResult result;
    result.imagePath = scanned;
    result.flatImagePath = flat;
    result.overlayImagePath = overlay;
    EXPECT_EQ(referencedImagePaths({result}), (QSet<QString>{scanned, flat, overlay}));
    // Three paths are passed and two removed, since the scanned file lies outside the cache. The
    // files were just written: unlike the cleanup above, this removal does not wait for an image
    // to age.
    EXPECT_EQ(removeCacheImages(cache, referencedImagePaths({result})), 2);
    EXPECT_FALSE(QFileInfo::exists(flat));
    EXPECT_FALSE(QFileInfo::exists(overlay));
    EXPECT_TRUE(QFileInfo::exists(other)) << "another result's image";
    EXPECT_TRUE(QFileInfo::exists(scanned)) << "a scanned file is never removed";
}
