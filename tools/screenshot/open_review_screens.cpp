// Openers for the review screens: the results section, the suspect resolver, the sheet detail (with
// --tab marks|json|flat|overlay|original), its identity editor and the corner editor, each on the
// result at --index of the store.

#include "app/bootstrap/velumo_store.h"
#include "screenshot_openers.h"

#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QVariant>

namespace velumo::tools {

namespace {

// Always false, so that an opener can report and leave in one statement. openDetail returns a
// pointer and therefore ignores the value.
bool fail(QString* error, const QString& message) {
    if (error) {
        *error = message;
    }
    return false;
}

// The condition never holds, so this waits out the full time. It serves where the openers watch no
// property that would tell when a screen is ready.
void settle(int ms = 600) {
    waitUntil([] { return false; }, ms);
}

// The result at --index, or at the first index from there with an open strip when one is needed.
std::optional<OmrSheetResult> resultFor(const ScreenshotContext& c, bool needsOpenStrip) {
    // A negative index counts as 0, and the search does not wrap round. If only results 1 and 4
    // have open strips, index 2 yields result 4 when a strip is needed and result 2 otherwise;
    // past the end there is none.
    const QList<OmrSheetResult> results = c.store->results();
    for (int i = std::max(0, c.options.index); i < results.size(); ++i) {
        if (!needsOpenStrip || !results[i].openSuspectStrips().isEmpty()) {
            return results[i];
        }
    }
    return std::nullopt;
}

// Selects the section first and then waits, because the loader's item is read only once the new
// section has had time to load. Null when the loader or its item is missing.
QObject* resultsScreen(ScreenshotContext& c) {
    c.root->setProperty("selectedIndex", 2);
    settle(300);
    QObject* loader = c.root->findChild<QObject*>(QStringLiteral("section"));
    return loader ? loader->property("item").value<QObject*>() : nullptr;
}

// Shared first step of the detail, identity and corner openers. On null the error is already set,
// so callers just return false.
QObject* openDetail(ScreenshotContext& c, QString* error) {
    const auto result = resultFor(c, false);
    if (!result) {
        fail(error, QStringLiteral("Bu sırada sonuç yok: %1 (önce --folder ile okutun)").arg(c.options.index));
        return nullptr;
    }
    QVariant page;
    // Functions written in QML take and return QVariant when their parameters are untyped;
    // invokeMethod finds them only with matching argument types.
    QMetaObject::invokeMethod(c.root, "openSheetDetail", Q_RETURN_ARG(QVariant, page),
                              Q_ARG(QVariant, result->id));
    QObject* screen = page.value<QObject*>();
    if (!screen) {
        fail(error, QStringLiteral("Kağıt detayı açılamadı"));
        return nullptr;
    }
    const QString tab = c.options.tab;
    // json switches the tab, while flat, overlay and original choose image layer 0, 1 or 2. Any
    // other value, marks included, leaves the screen as it opened.
    if (tab == QLatin1String("json")) {
        screen->setProperty("tab", 1);
    } else if (tab == QLatin1String("flat") || tab == QLatin1String("overlay") || tab == QLatin1String("original")) {
        screen->setProperty("imageLayer", tab == QLatin1String("flat") ? 0 : tab == QLatin1String("overlay") ? 1 : 2);
    }
    settle();
    return screen;
}

bool openResults(ScreenshotContext& c, QString* error) {
    if (!resultsScreen(c)) {
        return fail(error, QStringLiteral("Sonuçlar ekranı açılamadı"));
    }
    settle();
    return true;
}

bool openResolver(ScreenshotContext& c, QString* error) {
    QObject* screen = resultsScreen(c);
    // Starts at --index but skips results without an open strip, so the sheet shown may belong to
    // a later result than the one asked for.
    const auto result = resultFor(c, true);
    if (!screen || !result) {
        return fail(error, QStringLiteral("Şüpheli sorusu açık bir sonuç yok"));
    }
    QVariant sheet;
    QMetaObject::invokeMethod(screen, "showSuspectResolverSheet", Q_RETURN_ARG(QVariant, sheet),
                              Q_ARG(QVariant, result->id), Q_ARG(QVariant, c.store->activeTemplate().choiceCount));
    settle();
    return true;
}

// Adapts openDetail's pointer to the bool that a registered opener returns.
bool openDetailScreen(ScreenshotContext& c, QString* error) {
    return openDetail(c, error) != nullptr;
}

bool openIdentity(ScreenshotContext& c, QString* error) {
    QObject* screen = openDetail(c, error);
    if (!screen) {
        return false;
    }
    QVariant dialog;
    QMetaObject::invokeMethod(screen, "openIdentityEditor", Q_RETURN_ARG(QVariant, dialog));
    settle();
    return true;
}

bool openCorners(ScreenshotContext& c, QString* error) {
    QObject* screen = openDetail(c, error);
    if (!screen) {
        return false;
    }
    QVariant page;
    QMetaObject::invokeMethod(screen, "openCornerEditor", Q_RETURN_ARG(QVariant, page));
    QObject* editorPage = page.value<QObject*>();
    QObject* state = editorPage ? editorPage->property("editor").value<QObject*>() : nullptr;
    // The editor is usable only once it knows the image's size, which gets up to 10 seconds. A
    // missing state ends the test before the lambda could touch a null pointer.
    if (!state || !waitUntil([state] { return state->property("hasImageSize").toBool(); }, 10000)) {
        return fail(error, QStringLiteral("Köşe düzeltme ekranı görseli açamadı"));
    }
    settle();
    return true;
}

// Each entry ties a name accepted by --open to its function; a new screen needs an entry here to
// be found.
const ScreenshotOpenerRegistration results{"results", &openResults};
const ScreenshotOpenerRegistration resolver{"resolver", &openResolver};
const ScreenshotOpenerRegistration detail{"detail", &openDetailScreen};
const ScreenshotOpenerRegistration identity{"identity", &openIdentity};
const ScreenshotOpenerRegistration corners{"corners", &openCorners};

} // namespace
} // namespace velumo::tools
