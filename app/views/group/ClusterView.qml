import QtQuick
import QtQuick.Controls
import Lumivast

// The group page's body: one block per section the member's access level shows.
FocusScope {
    id: view

    property string groupId
    property bool isOwner: false
    readonly property ClusterController controller: cluster

    ClusterController {
        id: cluster
    }

    Component.onCompleted: cluster.onInit({
            "groupId": view.groupId
        })
    Component.onDestruction: cluster.onClose()

    Column {
        id: placeholder
        anchors.fill: parent
        anchors.margins: AppSpacing.md
        spacing: AppSpacing.md
        visible: cluster.isLoading

        Repeater {
            model: [["memories", false], ["pinned", true], ["folders", false], ["grid", true], ["people", true]]

            delegate: ShimmerBox {
                required property var modelData
                width: placeholder.width
                height: modelData[1] ? 48 : 180
                radius: AppRadius.md
            }
        }
    }

    ErrorStateWidget {
        objectName: "clusterError"
        anchors.centerIn: parent
        visible: !cluster.isLoading && cluster.error !== ""
        message: cluster.error
        retry: () => cluster.retry()
    }

    ListView {
        id: sections
        objectName: "sectionList"
        anchors.fill: parent
        anchors.leftMargin: AppSpacing.md
        anchors.rightMargin: AppSpacing.md
        visible: !placeholder.visible && cluster.error === ""
        clip: true
        spacing: AppSpacing.lg
        model: cluster.visibleSections
        focus: true
        activeFocusOnTab: false
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar {
        }
        footer: Item {
            width: 1
            height: 80
        }
        onDragEnded: {
            if (contentY < -80)
                cluster.retry()
        }

        delegate: SectionBlock {
            required property string modelData
            width: sections.width
            section: modelData
            controller: cluster
        }
    }

    PrimaryButton {
        objectName: "uploadPhotoButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppSpacing.lg
        height: 50
        visible: view.isOwner && !cluster.isLoading && cluster.error === ""
        icon: "add_a_photo"
        text: "Upload Photo"
        busy: cluster.isUploading
        action: () => cluster.uploadPhotos()
    }
    Connections {
        target: cluster
        function onUploadSheetRequested() {
            uploadSheet.open();
        }
        function onOutOfPhotosRequested(credits) {
            outOfPhotos.show(credits);
        }
    }
    UploadActionSheet {
        id: uploadSheet
        objectName: "uploadActionSheet"
        onChosen: choice => cluster.chooseUploadSource(choice)
    }
    OutOfPhotosCard {
        id: outOfPhotos
        objectName: "outOfPhotosCard"
        blurSource: sections
    }
}
