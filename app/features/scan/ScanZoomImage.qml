import QtQuick
import Velumo.App.Views
import Velumo.Features.Scan

// A file's image fitted into the stage, zoomed by wheel or pinch between 0.5 and 6 and panned by drag.
Flickable {
    id: view

    property string path
    property real minScale: 0.5
    property real maxScale: 6

    clip: true
    contentWidth: Math.max(width, image.width * image.scale)
    contentHeight: Math.max(height, image.height * image.scale)

    Image {
        id: image
        objectName: "zoomImage"
        source: LocalFiles.fileUrl(view.path)
        width: view.width
        height: view.height
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        cache: false
        transformOrigin: Item.TopLeft
        x: Math.max(0, (view.contentWidth - width * scale) / 2)
        y: Math.max(0, (view.contentHeight - height * scale) / 2)
    }

    WheelHandler {
        onWheel: event => {
            const factor = event.angleDelta.y > 0 ? 1.15 : 1 / 1.15
            image.scale = Math.max(view.minScale, Math.min(view.maxScale, image.scale * factor))
        }
    }
    PinchHandler {
        target: null
        onActiveScaleChanged: image.scale = Math.max(view.minScale, Math.min(view.maxScale, activeScale))
    }
}
