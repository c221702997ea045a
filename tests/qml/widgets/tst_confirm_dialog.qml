import QtQuick
import QtTest
import Lumivast

Item {
    id: scene
    width: 800
    height: 600

    property var answers: []
    property int confirms: 0
    property int cancels: 0

    DesktopConfirmDialog {
        id: dialog
        icon: "delete"
        title: "Delete group?"
        message: "This removes the group and its photos for everyone."
        confirmLabel: "Delete"
        confirmAction: function () { scene.confirms += 1 }
        cancelAction: function () { scene.cancels += 1 }
    }

    SignalSpy {
        id: answerSpy
        target: dialog
        signalName: "answer"
    }

    TestCase {
        name: "ConfirmDialog"
        when: windowShown

        function init() {
            scene.answers = []
            scene.confirms = 0
            scene.cancels = 0
            answerSpy.clear()
            dialog.ask(answer => scene.answers = scene.answers.concat([answer]))
            tryCompare(dialog, "opened", true)
        }

        function cleanup() {
            if (dialog.visible)
                dialog.close()
            tryCompare(dialog, "visible", false)
        }

        function test_texts() {
            compare(findChild(dialog.contentItem, "cancelButton").text, "Cancel")
            compare(findChild(dialog.contentItem, "confirmButton").text, "Delete")
            verify(Qt.colorEqual(findChild(dialog.contentItem, "confirmButton").color, AppTheme.error))
        }

        function test_confirm() {
            mouseClick(findChild(dialog.contentItem, "confirmButton"))
            tryCompare(dialog, "visible", false)
            compare(scene.answers, [true])
            compare(answerSpy.count, 1)
            compare(answerSpy.signalArguments[0][0], true)
            compare(scene.confirms, 1)
            compare(scene.cancels, 0)
        }

        function test_cancel() {
            mouseClick(findChild(dialog.contentItem, "cancelButton"))
            tryCompare(dialog, "visible", false)
            compare(scene.answers, [false])
            compare(scene.confirms, 0)
            compare(scene.cancels, 1)
        }

        function test_barrier() {
            mouseClick(scene, 10, 10)
            tryCompare(dialog, "visible", false)
            compare(scene.answers, [false])
            compare(answerSpy.count, 1)
            compare(scene.confirms, 0)
        }

        function test_escape() {
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            compare(scene.answers, [false])
        }

        function test_answersOncePerOpening() {
            const confirm = findChild(dialog.contentItem, "confirmButton")
            mouseClick(confirm)
            mouseClick(confirm)
            tryCompare(dialog, "visible", false)
            compare(scene.answers, [true])
            compare(answerSpy.count, 1)

            dialog.ask(answer => scene.answers = scene.answers.concat([answer]))
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.contentItem, "cancelButton"))
            tryCompare(dialog, "visible", false)
            compare(scene.answers, [true, false])
        }

        function test_keyboard_data() {
            return [
                { "tag": "Space on Cancel, where the keyboard starts", "tabs": 0, "key": Qt.Key_Space, "answer": false },
                { "tag": "Return on the confirm button", "tabs": 1, "key": Qt.Key_Return, "answer": true },
                { "tag": "Tab stays inside the dialog", "tabs": 2, "key": Qt.Key_Enter, "answer": false }
            ]
        }

        function test_keyboard(data) {
            const cancel = findChild(dialog.contentItem, "cancelButton")
            tryVerify(() => cancel.activeFocus)
            for (let i = 0; i < data.tabs; ++i)
                keyClick(Qt.Key_Tab)
            keyClick(data.key)
            tryCompare(dialog, "visible", false)
            compare(scene.answers, [data.answer])
            compare(answerSpy.count, 1)
        }

        function test_screenReader() {
            const frame = dialog.contentItem.parent
            compare(frame.Accessible.name, "Delete group?")
            compare(frame.Accessible.description, "This removes the group and its photos for everyone.")
            const confirm = findChild(dialog.contentItem, "confirmButton")
            compare(confirm.Accessible.name, "Delete")
            confirm.Accessible.pressAction()
            tryCompare(dialog, "visible", false)
            compare(scene.answers, [true])
        }
    }
}
