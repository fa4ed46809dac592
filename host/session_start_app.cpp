#include "session_start_app.h"

#include "app/bootstrap/velumo_store.h"
#include "app/session/session_start.h"
#include "app_entry.h"
#include "omr_data/sources/engine_bridge/vision_cache.h"

#include <QQuickItem>
#include <QQuickView>

namespace velumo::host {

bool startAppOnUserSession(QQuickView& view, MethodChannel* channel) {
    if (!velumo::app::startVelumoApp(view, channel)) {
        return false;
    }
    // The root view made the one store; the window is still hidden, so its first frame already shows
    // the last session.
    if (auto* store = view.rootObject()->property("store").value<VelumoStore*>()) {
        velumo::session::startUserSession(*store);
        pruneVisionCacheInBackground(store->results());
    }
    return true;
}

} // namespace velumo::host
