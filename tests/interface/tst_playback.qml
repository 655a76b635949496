import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import QtTest 1.15
import Qt.labs.platform 1.1 as Platform
import "qrc:/"
import "qrc:/ui/custom"
import "qrc:/ui/views/Playback"

// The playback preview over a real document of real picture files: the frame
// shown, the controls' states, looping at the chosen rate and the remembered
// frame rate.
Item {
    id: root
    width: 300
    height: 560
    Material.theme: Material.Light

    readonly property string folder: CW.getMainTempDirectory()
    readonly property var colors: ["#ff0000", "#00ff00", "#0000ff", "#ffff00", "#ff00ff"]
    readonly property var rgbs: [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 0], [255, 0, 255]]

    function frameUrl(index) {
        return "file://" + folder + "/playback-" + index + ".png"
    }

    QtObject {
        id: qApp
        property var settings: preferences
        property bool isdarkMode: false
    }

    CWSettings {
        id: preferences
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    // One 64 x 32 picture per colour, saved as files by the test.
    Repeater {
        id: pictures
        model: root.colors
        delegate: Canvas {
            width: 64
            height: 32
            visible: false
            onPaint: {
                const painter = getContext("2d")
                painter.fillStyle = modelData
                painter.fillRect(0, 0, width, height)
            }
        }
    }

    // What the preview needs of the frame grid: its document and its frame clicks.
    Component {
        id: gridComponent
        Item {
            property alias viewModel: frames
            property alias undoMangerStack: undoManager
            signal frameClick(int modelIndex)

            UndoManager {
                id: undoManager
            }
            ImageTileModel {
                id: frames
                undoStack: undoManager
            }
        }
    }

    Component {
        id: viewComponent
        PlaybackView {
            width: 256
            // The preview area is 60 % of this: 256 x 200.
            height: 200 / 0.6
        }
    }

    Component {
        id: settingsComponent
        CWSettings {}
    }

    TestCase {
        id: testCase
        name: "Playback"
        when: windowShown

        property var grid: null
        property var view: null
        property var player: null
        property var tile: null

        function initTestCase() {
            verify(root.folder !== "")
            for (let i = 0; i < root.colors.length; ++i) {
                const picture = pictures.itemAt(i)
                tryVerify(function () { return picture.available })
                picture.requestPaint()
                tryVerify(function () { return picture.save(root.frameUrl(i).substring("file://".length)) })
            }
        }

        function init() {
            preferences.previewFps = 32
            grid = createTemporaryObject(gridComponent, root)
            view = createTemporaryObject(viewComponent, root, { canvas: grid })
            verify(view)
            player = view.playbackControls
            tile = view.previewTile
        }

        function cleanup() {
            qApp.isdarkMode = false
            preferences.previewFps = 32
            preferences.sync()
        }

        // Adds frames of the fixture colours and gives them their picture size,
        // as the grid's tiles do once the pictures are decoded.
        function addFrames(count) {
            const urls = []
            for (let i = 0; i < count; ++i)
                urls.push(root.frameUrl(i % root.colors.length))
            const first = grid.viewModel.count
            grid.viewModel.addImages(urls, -1)
            for (let i = first; i < grid.viewModel.count; ++i)
                grid.viewModel.updateImageSize(i, Qt.size(64, 32))
        }

        function hint() {
            return findChild(view, "clickText")
        }

        function controlsEnabled() {
            return [player.frameSlider.enabled, player.fpsSpinBox.enabled, player.playButton.enabled]
        }

        function rgbAt(x, y) {
            const image = grabImage(view)
            return [image.red(x, y), image.green(x, y), image.blue(x, y)]
        }

        // The tile takes its size from the picture once drawn, and is centred the frame after.
        function tryColorAt(x, y, expected) {
            tryVerify(function () { return JSON.stringify(rgbAt(x, y)) === JSON.stringify(expected) }, 5000,
                      "colour at " + x + ", " + y + ": " + JSON.stringify(rgbAt(x, y)) + ", expected "
                      + JSON.stringify(expected))
        }

        function colorOf(index) {
            return root.rgbs[index]
        }

        function test_emptyDocument() {
            compare(hint().visible, true)
            compare(hint().text, "Click A Frame \n To Activate Preview Window")
            compare(player.enabled, false)
            compare(player.state, "")
            compare(controlsEnabled(), [false, false, false])
            compare(player.playButton.source, "qrc:/images/images/playDeselectAlt.svg")
            verify(Qt.colorEqual(findChild(player, "frameLabel").color, "#9e9c9c"))
            // Clicking the area selects nothing without frames.
            mouseClick(view.previwMouse)
            compare(hint().visible, true)
        }

        function test_framesActivateThePlayer() {
            addFrames(5)
            compare(player.enabled, true)
            compare(player.totalFrames, 4)
            compare(player.state, "enabled")
            compare(controlsEnabled(), [true, true, true])
            compare(findChild(player, "endLabel").text, "4")
            compare(player.playButton.source, "qrc:/images/images/playBaseAlt.svg")
            verify(Qt.colorEqual(findChild(player, "frameLabel").color, "black"))
            verify(Qt.colorEqual(findChild(player, "sliderValueText").color, "#000000"))
            // The hint stays until a frame is chosen.
            compare(hint().visible, true)
        }

        function test_frameShownFollowsTheSlider() {
            addFrames(5)
            player.frameSlider.value = 2
            compare(player.frame, 2)
            compare(tile.currentFrame, 2)
            compare(hint().visible, false)
            compare(findChild(view, "frameNumber").text, "2")
            tryColorAt(128, 100, colorOf(2))
            player.frame = 4
            compare(player.frameSlider.value, 4)
            tryColorAt(128, 100, colorOf(4))
            // The slider cannot hold a frame past the last one.
            player.frame = 9
            compare(player.frame, 4)
        }

        // Clicks on the preview: the first selects frame 0, later ones step on and loop.
        function test_clicksOnThePreview() {
            addFrames(3)
            const shown = []
            for (let i = 0; i < 5; ++i) {
                mouseClick(view.previwMouse)
                shown.push(tile.currentFrame)
            }
            compare(shown, [0, 1, 2, 0, 1])
            compare(hint().visible, false)
        }

        function test_playingLoops() {
            addFrames(5)
            view.setFrame(3)
            player.fps = 100
            const shown = [tile.currentFrame]
            const sliderBehind = []
            const record = function () {
                shown.push(tile.currentFrame)
                // The Frame slider follows playback.
                if (player.frameSlider.value !== tile.currentFrame)
                    sliderBehind.push([tile.currentFrame, player.frameSlider.value])
            }
            tile.currentFrameChanged.connect(record)
            mouseClick(player.playButton)
            compare(player.isPlaying, true)
            compare(player.state, "playing")
            compare(controlsEnabled(), [false, true, true])
            compare(findChild(view, "frameTimer").running, true)
            tryVerify(function () { return shown.length >= 4 }, 5000)
            tile.currentFrameChanged.disconnect(record)
            compare(shown.slice(0, 4), [3, 4, 0, 1])
            compare(sliderBehind, [])

            mouseClick(player.playButton)
            compare(player.isPlaying, false)
            compare(findChild(view, "frameTimer").running, false)
            // Pausing moves the slider to the frame being shown.
            compare(player.frame, tile.currentFrame)
            compare(player.frameSlider.value, tile.currentFrame)
            compare(player.state, "enabled")
        }

        function test_timerInterval_data() {
            return [
                { tag: "1 per second", fps: 1, interval: 1000, shown: 1 },
                { tag: "32 per second", fps: 32, interval: 31, shown: 32 },
                { tag: "100 per second", fps: 100, interval: 10, shown: 100 },
                { tag: "below the range", fps: 0, interval: 1000, shown: 1 },
                { tag: "above the range", fps: 250, interval: 10, shown: 100 }
            ]
        }

        function test_timerInterval(data) {
            addFrames(2)
            player.fps = data.fps
            compare(player.fps, data.shown)
            compare(player.fpsSpinBox.value, data.shown)
            compare(findChild(view, "frameTimer").interval, data.interval)
        }

        // Frames with durations of their own show for that long; the others
        // for one frame at the chosen rate.
        function test_frameDurations_data() {
            return [
                { tag: "every frame its own", durations: [80, 80, 200], fps: 10, intervals: [80, 80, 200] },
                { tag: "some at the rate", durations: [0, 250, 0], fps: 20, intervals: [50, 250, 50] },
                { tag: "none: the rate", durations: [0, 0, 0], fps: 32, intervals: [31, 31, 31] }
            ]
        }

        function test_frameDurations(data) {
            for (let i = 0; i < data.durations.length; ++i)
                grid.viewModel.addImagesWithRect([root.frameUrl(i)], -1, [Qt.rect(0, 0, -1, -1)], data.durations[i])
            for (let i = 0; i < grid.viewModel.count; ++i)
                grid.viewModel.updateImageSize(i, Qt.size(64, 32))
            player.fps = data.fps
            const timer = findChild(view, "frameTimer")
            for (let i = 0; i < data.intervals.length; ++i) {
                view.setFrame(i)
                compare(tile.currentFrame, i)
                compare(timer.interval, data.intervals[i], "frame " + i)
            }
            // Playing, each frame comes with its own interval.
            view.setFrame(0)
            const seen = []
            const record = function () { seen.push([tile.currentFrame, timer.interval]) }
            tile.currentFrameChanged.connect(record)
            mouseClick(player.playButton)
            tryVerify(function () { return seen.length >= 3 }, 5000)
            mouseClick(player.playButton)
            tile.currentFrameChanged.disconnect(record)
            compare(seen.slice(0, 3), [[1, data.intervals[1]], [2, data.intervals[2]], [0, data.intervals[0]]])
        }

        function test_gridClicks_data() {
            return [
                { tag: "paused", playing: false, expected: 2 },
                { tag: "playing", playing: true, expected: 0 }
            ]
        }

        function test_gridClicks(data) {
            addFrames(5)
            view.setFrame(0)
            // One frame per second: no tick can come between the click and the check.
            player.fps = 1
            if (data.playing)
                player.play()
            grid.frameClick(2)
            compare(tile.currentFrame, data.expected)
            compare(player.frame, data.expected)
            grid.frameClick(7)
            compare(tile.currentFrame, data.expected)
        }

        function test_playButtonStates() {
            addFrames(2)
            const button = player.playButton
            mousePress(button)
            compare(player.buttonState, Playback.PlayPressed)
            compare(button.source, "qrc:/images/images/playPressed.svg")
            mouseRelease(button)
            compare(player.isPlaying, true)
            compare(player.buttonState, Playback.PausedReleased)
            compare(button.source, "qrc:/images/images/pauseBaseAlt.svg")
            mousePress(button)
            compare(player.buttonState, Playback.PausedPressed)
            compare(button.source, "qrc:/images/images/pausePressed.svg")
            mouseRelease(button)
            compare(player.isPlaying, false)
            compare(player.buttonState, Playback.PlayReleased)
            compare(button.source, "qrc:/images/images/playBaseAlt.svg")
        }

        // The rate is remembered in the preferences, written out at once, and a
        // new player starts from it.
        function test_frameRateIsRemembered() {
            addFrames(2)
            const spin = player.fpsSpinBox
            spin.forceActiveFocus()
            spin.contentItem.selectAll()
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_Return)
            compare(player.fps, 12)
            compare(findChild(view, "frameTimer").interval, 83)
            compare(preferences.previewFps, 12)
            compare(spin.activeFocus, false)

            const reread = createTemporaryObject(settingsComponent, root)
            compare(reread.previewFps, 12)
            const another = createTemporaryObject(viewComponent, root, { canvas: grid })
            compare(another.playbackControls.fps, 12)
            compare(another.playbackControls.defaultFps, 12)
        }

        function test_resetToDefaults() {
            addFrames(5)
            view.setFrame(3)
            player.fps = 50
            player.play()
            preferences.previewFps = 20
            player.resetToDefaults()
            compare(player.isPlaying, false)
            compare(player.frame, 0)
            compare(player.fps, 20)
        }

        function test_cellIsScaledToFitTheArea() {
            addFrames(1)
            view.setFrame(0)
            fuzzyCompare(tile.width, 256, 0.01)
            fuzzyCompare(tile.height, 128, 0.01)
            compare(tile.aspectRatio, 4)
            // 64 x 32 scaled by 4 and centred: rows 36 .. 163 of the 200-pixel area.
            tryColorAt(128, 40, colorOf(0))
            tryColorAt(3, 160, colorOf(0))
            tryColorAt(252, 100, colorOf(0))
            verify(JSON.stringify(rgbAt(128, 30)) !== JSON.stringify(colorOf(0)))
            verify(JSON.stringify(rgbAt(128, 170)) !== JSON.stringify(colorOf(0)))
            // A taller area: now the height limits the scale.
            view.height = 400 / 0.6
            fuzzyCompare(tile.width, 256, 0.01)
            view.width = 128
            fuzzyCompare(tile.width, 128, 0.01)
            fuzzyCompare(tile.height, 64, 0.01)
        }

        function test_emptyingTheDocument() {
            addFrames(3)
            view.setFrame(1)
            compare(tile.tile.visible, true)
            grid.viewModel.deleteImages([0, 1, 2])
            compare(hint().visible, true)
            compare(player.enabled, false)
            compare(controlsEnabled(), [false, false, false])
            compare(tile.imageSource, "")
            compare(tile.tile.visible, false)
            compare(player.playButton.source, "qrc:/images/images/playDeselectAlt.svg")
            // Undoing the removal brings the frames and the controls back.
            grid.undoMangerStack.undo()
            compare(player.enabled, true)
            compare(player.totalFrames, 2)
        }

        function test_syncFromAnotherView() {
            addFrames(5)
            const other = createTemporaryObject(viewComponent, root, { canvas: grid })
            other.setFrame(3)
            other.playbackControls.fps = 1
            other.playbackControls.play()
            view.syncFormPlayBackObj(other)
            compare(player.isPlaying, true)
            compare(player.fps, 1)
            compare(player.frame, 3)
            compare(tile.currentFrame, 3)
        }

        function test_labelColoursFollowTheTheme_data() {
            return [
                { tag: "light", dark: false, color: "black" },
                { tag: "dark", dark: true, color: "white" }
            ]
        }

        function test_labelColoursFollowTheTheme(data) {
            qApp.isdarkMode = data.dark
            addFrames(2)
            verify(Qt.colorEqual(player.normalTextColor, data.color))
            for (const name of ["frameLabel", "startLabel", "endLabel", "fpsLabel"])
                verify(Qt.colorEqual(findChild(player, name).color, data.color), name)
            player.play()
            verify(Qt.colorEqual(findChild(player, "fpsLabel").color, data.color))
            verify(Qt.colorEqual(findChild(player, "frameLabel").color, "#9e9c9c"))
        }

        function test_popoutButton() {
            const button = findChild(view, "popoutButton")
            compare(button.visible, false)
            view.popoutButtonVisable = true
            compare(button.visible, true)
            compare([button.width, button.height], [24, 24])
            const spy = createTemporaryQmlObject("import QtTest 1.15; SignalSpy { signalName: \"popoutClicked\" }",
                                                 testCase)
            spy.target = view
            mouseClick(button)
            compare(spy.count, 1)
        }

        // Left in the run's temporary folder for a look by eye.
        function test_grab() {
            addFrames(5)
            view.popoutButtonVisable = true
            view.setFrame(2)
            waitForRendering(view)
            const image = grabImage(view)
            const folder = String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.TempLocation))
            image.save(folder.replace("file://", "") + "/playbackview.png")
            tryColorAt(128, 100, colorOf(2))
        }
    }
}
