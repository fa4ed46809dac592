import QtQuick
import Velumo.DesignSystem
import Velumo.App.Views
import Velumo.Features.Corners

// The source image fitted into the canvas, the corner overlay and, while a corner is dragged, the
// loupe. A press selects the corner under it; a drag that starts on a corner moves it.
Item {
    id: canvas

    required property CornerEditorState editor
    required property string imagePath

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property rect imageRect: (editor.imageSize, editor.fittedRect(Qt.size(width, height)))
    readonly property var points: (editor.corners, editor.canvasPoints(imageRect))
    readonly property alias painter: painter
    readonly property alias loupe: loupe

    Image {
        x: canvas.imageRect.x
        y: canvas.imageRect.y
        width: canvas.imageRect.width
        height: canvas.imageRect.height
        source: LocalFiles.fileUrl(canvas.imagePath)
        autoTransform: true
        asynchronous: true
        fillMode: Image.Stretch
        // Enough pixels for the fitted view; a 12-megapixel photo is not kept whole.
        sourceSize: Qt.size(2400, 2400)
        smooth: true
        mipmap: true
    }

    CornerQuadPainter {
        id: painter
        objectName: "quadPainter"
        anchors.fill: parent
        points: canvas.points
        imageRect: canvas.imageRect
        selectedCorner: canvas.editor.selectedCorner
        draggedCorner: canvas.editor.draggedCorner
        convex: canvas.editor.convex
        normalColor: canvas.tokens.info
        selectedColor: canvas.tokens.warning
    }

    MouseArea {
        id: gestures
        objectName: "canvasGestures"
        anchors.fill: parent
        property point pressedAt
        property bool panning: false
        onPressed: mouse => {
            pressedAt = Qt.point(mouse.x, mouse.y)
            panning = false
            canvas.editor.tapDown(pressedAt, canvas.imageRect)
        }
        onPositionChanged: mouse => {
            if (!panning && Math.hypot(mouse.x - pressedAt.x, mouse.y - pressedAt.y) >= 4) {
                panning = true
                canvas.editor.panStart(pressedAt, canvas.imageRect)
            }
            if (panning)
                canvas.editor.panUpdate(Qt.point(mouse.x, mouse.y), canvas.imageRect)
        }
        onReleased: {
            panning = false
            canvas.editor.panEnd()
        }
        onCanceled: {
            panning = false
            canvas.editor.panEnd()
        }
    }

    CornerLoupe {
        id: loupe
        objectName: "loupe"
        readonly property point centre: canvas.editor.draggedCorner >= 0 ? canvas.points[canvas.editor.draggedCorner]
                                                                        : Qt.point(0, 0)
        readonly property point origin: canvas.editor.loupeOrigin(centre, canvas.width)
        visible: canvas.editor.draggedCorner >= 0
        x: origin.x
        y: origin.y
        width: 150
        height: 150
        imagePath: canvas.imagePath
        imageRect: canvas.imageRect
        focalPoint: centre
        overlay: painter
        // A soft shadow under the lens.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.margins: -4
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.35)
        }
    }
}
