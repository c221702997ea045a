import QtQuick
import Lumivast

// Six boxes, one digit each. Typing fills the next box; the sixth digit completes the code. The
// boxes only draw one text field that lies under them; that field is what the keyboard and a
// screen reader use, and the box to be typed next shows the focus.
Item {
    id: root

    property alias text: input.text
    readonly property alias input: input

    signal completed(string code)

    implicitWidth: 300
    implicitHeight: 42

    function clear() {
        input.text = ""
    }

    TextInput {
        id: input
        objectName: "otpTextInput"
        anchors.fill: parent
        color: "transparent"
        selectionColor: "transparent"
        selectedTextColor: "transparent"
        // The boxes show where the next digit goes; the field draws no cursor of its own.
        cursorDelegate: Item {
        }
        focus: true
        Accessible.role: Accessible.EditableText
        Accessible.name: "Verification code"
        Accessible.description: "6 digits"
        maximumLength: 6
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegularExpressionValidator {
            regularExpression: /[0-9]{0,6}/
        }
        onTextEdited: {
            if (input.text.length === 6)
                root.completed(input.text)
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: (root.width - 6 * 42) / 5

        Repeater {
            model: 6

            Rectangle {
                id: digitBox

                required property int index

                readonly property bool current: input.activeFocus && (digitBox.index === input.text.length || (digitBox.index === 5 && input.text.length === 6))

                objectName: "otpBox" + digitBox.index
                width: 42
                height: 42
                radius: AppRadius.sm
                color: AppTheme.fieldFill
                border.width: digitBox.current ? AppTheme.fieldFocusBorderWidth : AppTheme.fieldBorderWidth
                border.color: digitBox.current ? AppTheme.fieldFocusBorder : digitBox.index < input.text.length ? AppTheme.outlinedBorder : AppTheme.fieldBorder

                AppText {
                    anchors.centerIn: parent
                    text: input.text.charAt(digitBox.index)
                    color: AppTheme.textPrimary
                    role: AppText.Headline
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        onClicked: input.forceActiveFocus()
    }
}
