import QtQuick
import QtQuick.Controls
import Lumivast

// A national number with its country: "+<dial code> ▾" opens the country picker. Every edit
// and every pick reports (ISO code, "+" + dial code, number).
Rectangle {
    id: root

    property string initialCountry: "IN"
    property alias text: field.text
    property alias placeholderText: field.placeholderText
    property var selected: Countries.findOrDefault(root.initialCountry)
    /// After a pick the keyboard goes on to the number; otherwise back to the country button.
    property bool typeAfterPicker: false
    readonly property alias picker: picker
    readonly property alias input: field

    signal edited(string isoCode, string dialCode, string number)
    signal countryPicked(var country)

    function report() {
        root.edited(root.selected.isoCode, "+" + root.selected.dialCode, field.text)
    }

    function pick(country) {
        root.selected = country
        root.countryPicked(country)
        root.report()
        root.typeAfterPicker = true
        picker.close()
    }

    // A new initial country (the SIM country has loaded) replaces the selection.
    onInitialCountryChanged: {
        if (root.initialCountry === root.selected.isoCode)
            return
        root.selected = Countries.findOrDefault(root.initialCountry)
        root.report()
    }

    implicitHeight: 52
    radius: AppRadius.md
    color: AppTheme.fieldFill
    border.color: field.activeFocus ? AppTheme.fieldFocusBorder : AppTheme.fieldBorder
    border.width: field.activeFocus ? AppTheme.fieldFocusBorderWidth : AppTheme.fieldBorderWidth

    Pressable {
        id: prefix
        objectName: "countryButton"
        anchors.left: parent.left
        anchors.leftMargin: AppSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        width: prefixRow.implicitWidth
        height: prefixRow.implicitHeight
        text: "Country: " + root.selected.name + ", +" + root.selected.dialCode
        focusRingRadius: AppRadius.sm
        handlesMouse: false
        Accessible.description: "Opens the country list"
        action: () => picker.open()

        Row {
            id: prefixRow
            spacing: 2

            AppText {
                objectName: "dialCode"
                anchors.verticalCenter: parent.verticalCenter
                text: "+" + root.selected.dialCode
                color: AppTheme.textPrimary
                role: AppText.Title
                font.weight: Font.DemiBold
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow_drop_down"
                size: 22
                color: AppTheme.textSecondary
            }
        }

        // A larger target for the mouse than the glyphs alone.
        MouseArea {
            anchors.fill: parent
            anchors.margins: -AppSpacing.sm
            cursorShape: Qt.PointingHandCursor
            onClicked: prefix.activate()
        }
    }

    Rectangle {
        id: separator
        anchors.left: prefix.right
        anchors.leftMargin: AppSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
        width: 1
        height: 24
        color: AppTheme.outline
    }

    TextField {
        id: field
        objectName: "phoneInput"
        anchors.left: separator.right
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: AppSpacing.xs
        anchors.rightMargin: AppSpacing.sm
        inputMethodHints: Qt.ImhDialableCharactersOnly
        maximumLength: root.selected.maxLength
        validator: RegularExpressionValidator {
            regularExpression: /[0-9]*/
        }
        color: AppTheme.textPrimary
        placeholderTextColor: AppTheme.textMuted
        font.pixelSize: AppTheme.fontTitle
        background: null
        Accessible.name: field.placeholderText
        onTextEdited: root.report()
    }

    CountryPickerSheet {
        id: picker
        selectedIsoCode: root.selected.isoCode
        onPicked: country => root.pick(country)
        onAboutToShow: root.typeAfterPicker = false
        onClosed: (root.typeAfterPicker ? field : prefix).forceActiveFocus()
    }
}
