import QtQuick

Window {
    x: 10
    y: 10
    width: 1280
    height: 720
    visible: true
    title: qsTr("Hello World")
}
