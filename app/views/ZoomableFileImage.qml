import QtQuick
import QtQuick.Controls.Basic
import Velumo.DesignSystem
import Velumo.App.Views

// One image file fitted whole into the view, which the user pans and zooms with the wheel or a pinch
// between `minScale` and `maxScale` (1 = fitted). A file that cannot be decoded shows a broken-image
// mark instead.
Item {
    id: view

    property string source
    property real minScale: 0.8
    property real maxScale: 5
    property real zoom: 1
    readonly property alias image: image
    readonly property bool broken: image.status === Image.Error

    function setZoom(value, centre) {
        const next = Math.max(minScale, Math.min(maxScale, value))
        const c = centre === undefined ? Qt.point(flick.width / 2, flick.height / 2) : centre
        const ratio = next / zoom
        const cx = (flick.contentX + c.x) * ratio - c.x
        const cy = (flick.contentY + c.y) * ratio - c.y
        zoom = next
        flick.contentX = Math.max(0, Math.min(flick.contentWidth - flick.width, cx))
        flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, cy))
    }

    // A new file starts fitted again.
    onSourceChanged: zoom = 1
    clip: true

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: Math.max(width, width * view.zoom)
        contentHeight: Math.max(height, height * view.zoom)
        boundsBehavior: Flickable.StopAtBounds
        visible: !view.broken

        Image {
            id: image
            objectName: "zoomImage"
            width: flick.width * view.zoom
            height: flick.height * view.zoom
            x: (flick.contentWidth - width) / 2
            y: (flick.contentHeight - height) / 2
            source: LocalFiles.fileUrl(view.source)
            fillMode: Image.PreserveAspectFit
            // A phone photo is shown upright, as its EXIF orientation says and as the engine read it.
            autoTransform: true
            asynchronous: true
            cache: false
            smooth: true
            mipmap: true
        }

        // Inside the Flickable (on its content), so that it sees the wheel before the Flickable scrolls
        // with it; its positions are content positions.
        WheelHandler {
            target: null
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: event => view.setZoom(view.zoom * Math.pow(1.0015, event.angleDelta.y),
                                           Qt.point(event.x - flick.contentX, event.y - flick.contentY))
        }

        PinchHandler {
            target: null
            property real startZoom: 1
            onActiveChanged: if (active) startZoom = view.zoom
            onActiveScaleChanged: view.setZoom(startZoom * activeScale,
                                               Qt.point(centroid.position.x - flick.contentX,
                                                        centroid.position.y - flick.contentY))
        }
    }


    VelumoIcon {
        objectName: "brokenImage"
        visible: view.broken
        anchors.centerIn: parent
        name: "brokenImage"
        size: 48
        color: Qt.rgba(1, 1, 1, 0.54)
        Accessible.name: "Görüntü açılamadı"
    }
}
