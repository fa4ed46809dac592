.pragma library

// Opens the about dialog over the window that `context` (any item) is shown in. Returns a promise that
// resolves when the dialog has closed; the dialog is destroyed then.
function showVelumoAboutDialog(context) {
    return new Promise(function (resolve, reject) {
        var root = context
        while (root && root.parent)
            root = root.parent
        var component = Qt.createComponent(Qt.resolvedUrl("VelumoAboutDialog.qml"))
        if (component.status !== 1 /* Component.Ready */) {
            reject(component.errorString())
            return
        }
        var dialog = component.createObject(root)
        dialog.closed.connect(function () {
            resolve()
            dialog.destroy()
        })
        dialog.open()
    })
}
