import QtQuick
import Velumo.Store
import Velumo.Features.Scan

// The camera entry: always the desktop fallback, titled with the active exam. Its two ways replace
// this page (the navigator does that), so going back returns to where the camera was chosen.
DesktopCameraFallbackScreen {
    id: camera

    required property VelumoStore store
    // Ask the navigator to put the single-image screen (picking at once) or the batch screen here.
    signal replaceWithSingleImage
    signal replaceWithBatch

    templateTitle: active.title
    onSingleImage: replaceWithSingleImage()
    onFolder: replaceWithBatch()

    ActiveTemplate {
        id: active
        store: camera.store
    }
}
