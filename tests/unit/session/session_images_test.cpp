// A kept result's images leave the temporary cache for the data folder; the user's own files stay
// where they are, and a result whose image is gone still comes back.

#include "app/session/keychain_token_vault.h"
#include "session_fixtures.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>

using namespace session_test;

namespace {

// Returns the path so that a call can stand directly in an assignment to a result's field. The
// check is an EXPECT because ASSERT can't be used in a function that returns a value.
QString writeFile(const QString& path, const QByteArray& bytes = "jpeg bytes") {
    // Creates the missing parent folders; a folder that is already there is no failure.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Closed when the function returns, so the bytes are in the file before the path reaches a
    // store.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Plays a key store whose content lives outside the vault. The optional has two levels: no value
// means that no key store answers, an empty text means that one answers and holds no token yet.
class FakeVault final : public IWebhookTokenVault {
public:
    // The pointed-to optional must outlive the vault, which the store takes over. It also lets a
    // second vault find what the first one wrote.
    explicit FakeVault(std::optional<QString>* kept) : m_kept(kept) {}
    QCoro::Task<std::optional<QString>> readToken() override { co_return *m_kept; }
    QCoro::Task<bool> writeToken(QString token) override {
        // Refusing the write leaves the optional without a value, so an absent key store doesn't
        // come into being through a write.
        if (!m_kept->has_value()) {
            co_return false;
        }
        *m_kept = token;
        co_return true;
    }

private:
    std::optional<QString>* m_kept;
};

} // namespace

TEST(SessionImages, ReaderImagesMoveIntoTheDataFolderAndTheUsersFilesStay) {
    // Declared before the stores, so the folders are removed only after the last store has closed
    // its files.
    QTemporaryDir data;
    QTemporaryDir cache;
    QTemporaryDir user;
    const QString images = QDir(data.path()).filePath(QStringLiteral("images"));

    // The mixed case: the photo is the user's own and stays, while the flat and overlay images lie
    // in the cache and move.
    OmrSheetResult onDevice = fullResult(QStringLiteral("on-device"));
    onDevice.imagePath = writeFile(user.filePath(QStringLiteral("sınıf 11-A.jpg")), "original");
    onDevice.flatImagePath = writeFile(cache.filePath(QStringLiteral("mob_flat_1.jpg")), "flat");
    onDevice.overlayImagePath = writeFile(cache.filePath(QStringLiteral("mob_overlay_1.jpg")), "overlay");

    // Here the photo itself is a copy in the cache, so it moves too.
    OmrSheetResult copied = fullResult(QStringLiteral("copied"));
    copied.imagePath = writeFile(cache.filePath(QStringLiteral("mob_src_2.jpg")), "source copy");
    copied.flatImagePath = writeFile(cache.filePath(QStringLiteral("mob_flat_2.jpg")), "flat 2");
    copied.overlayImagePath = std::nullopt;

    // These paths are set but no file is written for them.
    OmrSheetResult gone = fullResult(QStringLiteral("gone"));
    gone.imagePath = cache.filePath(QStringLiteral("mob_src_3.jpg"));
    gone.flatImagePath = cache.filePath(QStringLiteral("mob_flat_3.jpg"));

    // Same file name as one already kept: the second one gets its own name.
    OmrSheetResult sameName = fullResult(QStringLiteral("same-name"));
    // A second folder allows two files named mob_flat_1.jpg; in the first one writeFile would
    // overwrite the file of the first result.
    QTemporaryDir otherCache;
    sameName.imagePath = user.filePath(QStringLiteral("sınıf 11-A.jpg"));
    sameName.flatImagePath = writeFile(otherCache.filePath(QStringLiteral("mob_flat_1.jpg")), "flat again");

    QList<OmrSheetResult> held;
    {
        // The scope closes this store before the next one opens the same folder; the results are
        // copied out first.
        auto store = storeOn(data.path());
        store->addResults({onDevice, copied, gone});
        store->addResult(sameName);
        held = store->results();
    }
    // New results go to the front and a batch keeps its own order: the batch gives on-device,
    // copied, gone, and the later same-name result takes index 0 and shifts them to 1, 2 and 3.
    const OmrSheetResult& a = held[1];
    EXPECT_EQ(a.imagePath, onDevice.imagePath);
    EXPECT_EQ(QFileInfo(*a.flatImagePath).absolutePath(), images);
    EXPECT_EQ(QFileInfo(*a.overlayImagePath).absolutePath(), images);
    // Moved, not copied: nothing remains in the cache.
    EXPECT_FALSE(QFileInfo::exists(*onDevice.flatImagePath));
    EXPECT_TRUE(QFileInfo::exists(onDevice.imagePath));

    const OmrSheetResult& b = held[2];
    EXPECT_EQ(QFileInfo(b.imagePath).absolutePath(), images);
    EXPECT_FALSE(QFileInfo::exists(copied.imagePath));

    const OmrSheetResult& c = held[3];
    // With no file to move, the path is kept as it was.
    EXPECT_EQ(c.imagePath, gone.imagePath);
    EXPECT_EQ(c.flatImagePath, gone.flatImagePath);

    EXPECT_NE(*held[0].flatImagePath, *a.flatImagePath);

    // After a restart the paths name files that are there, with their own bytes.
    auto again = storeOn(data.path());
    expectSameResults(again->results(), held);
    // Each file was written with different bytes, so a swap or an overwrite between the two
    // equally named images shows up here.
    for (const auto& [path, bytes] : {std::pair{*a.flatImagePath, QByteArray("flat")},
                                      std::pair{*a.overlayImagePath, QByteArray("overlay")},
                                      std::pair{b.imagePath, QByteArray("source copy")},
                                      std::pair{*held[0].flatImagePath, QByteArray("flat again")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(file.readAll(), bytes);
    }
}

TEST(SessionImages, AChoiceEditKeepsTheKeptImages) {
    QTemporaryDir data;
    QTemporaryDir cache;
    auto store = storeOn(data.path());
    OmrSheetResult r = fullResult(QStringLiteral("r"));
    r.imagePath = QStringLiteral("/elsewhere/photo.jpg");
    r.flatImagePath = writeFile(cache.filePath(QStringLiteral("flat_old.jpg")));
    store->addResult(r);
    // Copied out, because the edit below may replace the result it is read from.
    const QString keptOld = *store->results().first().flatImagePath;
    ASSERT_TRUE(QFileInfo::exists(keptOld));

    // A choice edit keeps the same images.
    store->updateQuestionChoice(QStringLiteral("r"), 0, 2);
    EXPECT_TRUE(QFileInfo::exists(keptOld));
    EXPECT_EQ(*store->results().first().flatImagePath, keptOld);
}

TEST(SessionToken, KeptInAVaultThatAnswersAndForTheRunOnlyOtherwise) {
    // The event processing below needs an application object.
    test_support::ensureCoreApplication();
    QTemporaryDir data;
    // Set but empty: the key store answers and has no token.
    std::optional<QString> keyStore = QString();
    {
        auto store = storeOn(data.path(), nullptr, {}, std::make_unique<FakeVault>(&keyStore));
        // Gives the store's reading of the vault a chance to finish before the test asks about it.
        QCoreApplication::processEvents();
        EXPECT_TRUE(store->webhookTokenPersistent());
        store->updateWebhook(QStringLiteral("https://x.example"), QStringLiteral("  anahtar-1  "));
        QCoreApplication::processEvents();
        // The blanks around the token are gone before it is written.
        EXPECT_EQ(keyStore, QStringLiteral("anahtar-1"));
    }
    {
        // A fresh vault over the same keyStore; the token can reach this store by that way alone.
        auto store = storeOn(data.path(), nullptr, {}, std::make_unique<FakeVault>(&keyStore));
        QCoreApplication::processEvents();
        EXPECT_EQ(store->webhookToken(), QStringLiteral("anahtar-1"));
        EXPECT_TRUE(store->webhookTokenPersistent());
    }

    // No value at all, so reads give nothing and writes are refused.
    std::optional<QString> noKeyStore;
    auto store = storeOn(data.path(), nullptr, {}, std::make_unique<FakeVault>(&noKeyStore));
    QCoreApplication::processEvents();
    EXPECT_FALSE(store->webhookTokenPersistent());
    store->updateWebhook(QStringLiteral("https://x.example"), QStringLiteral("anahtar-2"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(store->webhookTokenPersistent());
    // The refused write doesn't cost the user the token for this run.
    EXPECT_EQ(store->webhookToken(), QStringLiteral("anahtar-2"));
}

TEST(SessionToken, WithoutAKeySessionTheSystemVaultKeepsNothing) {
    // No D-Bus session: no key store answers, as on a build machine.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    test_support::ensureCoreApplication();
    KeychainTokenVault vault(QStringLiteral("velumo-tests"));
    // Nothing rather than an empty text, the same distinction FakeVault makes.
    EXPECT_FALSE(test_support::awaitTask(vault.readToken()).has_value());
    EXPECT_FALSE(test_support::awaitTask(vault.writeToken(QStringLiteral("anahtar"))));
}
