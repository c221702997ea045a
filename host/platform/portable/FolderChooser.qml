import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A chooser of several folders for sessions without a desktop portal. Keyboard: arrows move,
// Space ticks, Enter opens, Backspace goes up, Escape cancels. Tab goes Up, the list, Cancel,
// Select, spelled out because the rows would otherwise take part in it.
Page {
    id: root

    required property QtObject browser

    focus: true
    Keys.onEscapePressed: root.browser.cancel()

    header: ToolBar {
        RowLayout {
            anchors.fill: parent

            ToolButton {
                id: upButton

                objectName: "upButton"
                Keys.onTabPressed: list.forceActiveFocus()
                Keys.onBacktabPressed: selectButton.forceActiveFocus()
                text: qsTr("Up")
                enabled: root.browser.canGoUp
                activeFocusOnTab: true
                Accessible.name: qsTr("Up one folder")
                Accessible.onPressAction: root.browser.up()
                onClicked: root.browser.up()
            }
            Label {
                objectName: "currentFolder"
                Layout.fillWidth: true
                text: root.browser.currentFolder
                elide: Text.ElideMiddle
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("Folder %1").arg(text)
            }
        }
    }

    ListView {
        id: list

        function flipCurrent() {
            if (currentItem)
                currentItem.flip();
        }

        function resetCurrent() {
            currentIndex = count > 0 ? 0 : -1;
        }

        function openCurrent() {
            if (currentItem)
                root.browser.open(currentItem.modelData);
        }

        objectName: "folderList"
        anchors.fill: parent
        clip: true
        focus: true
        activeFocusOnTab: true
        keyNavigationEnabled: true
        model: root.browser.folders
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Folders in %1").arg(root.browser.currentFolder)
        // Each folder starts on its first entry; the count settles after the model is set.
        onModelChanged: list.resetCurrent()
        onCountChanged: list.resetCurrent()
        Keys.onSpacePressed: list.flipCurrent()
        Keys.onTabPressed: cancelButton.forceActiveFocus()
        Keys.onBacktabPressed: upButton.forceActiveFocus()
        Keys.onReturnPressed: list.openCurrent()
        Keys.onEnterPressed: list.openCurrent()
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Backspace) {
                root.browser.up();
                event.accepted = true;
            }
        }

        delegate: CheckDelegate {
            id: row

            required property string modelData
            required property int index

            // Ticks through the browser first, so the box and the browser never disagree.
            function flip() {
                root.browser.toggle(modelData);
                checked = root.browser.isSelected(modelData);
            }

            width: ListView.view.width
            text: modelData
            checked: root.browser.isSelected(modelData)
            highlighted: ListView.isCurrentItem
            focusPolicy: Qt.NoFocus
            Accessible.onPressAction: row.flip()
            onToggled: root.browser.toggle(modelData)
            onDoubleClicked: root.browser.open(modelData)
        }
    }

    footer: ToolBar {
        RowLayout {
            anchors.fill: parent

            Label {
                objectName: "selectedCount"
                Layout.fillWidth: true
                leftPadding: 8
                text: qsTr("%1 selected").arg(root.browser.selected.length)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Button {
                id: cancelButton

                objectName: "cancelButton"
                Keys.onTabPressed: selectButton.forceActiveFocus()
                Keys.onBacktabPressed: list.forceActiveFocus()
                text: qsTr("Cancel")
                Accessible.onPressAction: root.browser.cancel()
                onClicked: root.browser.cancel()
            }
            Button {
                id: selectButton

                objectName: "selectButton"
                Keys.onTabPressed: upButton.forceActiveFocus()
                Keys.onBacktabPressed: cancelButton.forceActiveFocus()
                text: qsTr("Select")
                enabled: root.browser.selected.length > 0
                Accessible.onPressAction: root.browser.accept()
                onClicked: root.browser.accept()
            }
        }
    }
}
