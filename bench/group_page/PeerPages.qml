import QtQuick

// The peers, plain Qt Quick over the same files of the service's object folder:
//   "open": the first six of the user's photos in the group, asked of the same procedure with
//           XMLHttpRequest, as six asynchronous Images of the card size in a row;
//   "page": a ListView pager of asynchronous Images decoded at the page size with Qt's own
//           pixmap cache, → and Home as in the viewer, the same 250 ms move.
Rectangle {
    id: peer

    property string scenario
    property string objects
    property string endpoint
    property string apiKey
    property string bearer
    property string groupId
    property var files: []
    readonly property int currentIndex: pager.currentIndex

    color: "black"
    focus: true
    Keys.onRightPressed: pager.incrementCurrentIndex()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Home) {
            pager.currentIndex = 0
            event.accepted = true
        }
    }

    Component.onCompleted: {
        if (peer.scenario !== "open")
            return
        const request = new XMLHttpRequest()
        request.onreadystatechange = () => {
            if (request.readyState === XMLHttpRequest.DONE && request.status === 200)
                cards.model = JSON.parse(request.responseText)
        }
        request.open("POST", peer.endpoint + "/rest/v1/rpc/get_my_photos_in_group")
        request.setRequestHeader("apikey", peer.apiKey)
        request.setRequestHeader("Authorization", "Bearer " + peer.bearer)
        request.setRequestHeader("Content-Type", "application/json")
        request.send(JSON.stringify({
                    "p_group_id": peer.groupId,
                    "p_limit": 6,
                    "p_offset": 0
                }))
    }

    Row {
        visible: peer.scenario === "open"
        x: 16
        y: 64
        spacing: 12

        Repeater {
            id: cards

            delegate: Image {
                required property var modelData
                objectName: "peerPicture"
                width: 260
                height: 240
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                sourceSize: Qt.size(260, 240)
                source: "file://" + peer.objects + "/" + modelData.image_url
            }
        }
    }

    ListView {
        id: pager
        anchors.fill: parent
        visible: peer.scenario === "page"
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 250
        model: peer.scenario === "page" ? peer.files : []

        delegate: Image {
            required property string modelData
            width: pager.width
            height: pager.height
            asynchronous: true
            fillMode: Image.PreserveAspectFit
            sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
            source: modelData
        }
    }
}
