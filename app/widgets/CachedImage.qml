import QtQuick
import Lumivast

// Any picture of the service, by media path or address, through the one picture cache.
//   url: the media path or address; "" (or a picture that fails) shows the broken-picture box,
//        "" without any request.
//   fit: Image.PreserveAspectCrop (cover, the default) or Image.PreserveAspectFit (contain).
//   radius: round corners, cut into the decoded picture itself (a tile needs no mask layer).
//   decodeSize: device pixels to decode at instead of the box's size (a zero side is free);
//               never larger than the picture itself. Empty (the default): the box's size.
//   status (read-only): Image.Null, Loading, Ready or Error.
// Decoded to cover the box (or, with PreserveAspectFit, to fit inside it) at the device's size,
// never larger than the picture, unless decodeSize says otherwise;
// decorative to a screen reader (the control around it carries the name).
Item {
    id: root

    property string url
    property int fit: Image.PreserveAspectCrop
    property real radius: 0
    property size decodeSize: Qt.size(0, 0)
    readonly property string resolved: Helpers.getImageUrl(root.url)
    readonly property int status: root.resolved === "" ? Image.Error : picture.status

    clip: true
    Accessible.ignored: true

    Image {
        id: picture
        objectName: "picture"

        readonly property real ratio: Screen.devicePixelRatio
        readonly property bool sized: root.width > 0 && root.height > 0

        anchors.fill: parent
        asynchronous: true
        // The decoded copy lives in the shared picture cache; the item keeps none of its own.
        cache: false
        fillMode: root.fit
        // An item without a size yet would ask for the full picture.
        sourceSize: root.decodeSize.width > 0 || root.decodeSize.height > 0
                    ? root.decodeSize
                    : Qt.size(Math.ceil(root.width * picture.ratio),
                              Math.ceil(root.height * picture.ratio))
        source: picture.sized
                ? MediaImages.source(root.resolved, root.radius * picture.ratio,
                                     root.fit === Image.PreserveAspectFit) : ""
    }

    ShimmerBox {
        anchors.fill: parent
        radius: root.radius
        visible: root.resolved !== "" && picture.status !== Image.Ready
                 && picture.status !== Image.Error
    }

    Rectangle {
        objectName: "brokenPicture"
        anchors.fill: parent
        visible: root.status === Image.Error
        radius: root.radius
        color: AppTheme.zide.shimmerBase

        Icon {
            anchors.centerIn: parent
            name: "broken_image"
            size: Math.max(12, Math.min(32, Math.min(root.width, root.height) / 3))
            color: AppTheme.textSecondary
        }
    }
}
