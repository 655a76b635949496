import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/"
import "qrc:/ui/custom"
import "qrc:/ui/dialogs"

// Importing many still frames through the frame grid, as a drop or the import
// dialog does: the real extraction, the real image provider on the thread pool,
// one frame added per decode report, with the progress dialog showing. Run by
// hand, never by CTest:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/cellwright_qmltests -input bench/interface/bench_import.qml
// The log gives the whole import, its extraction stage, and the time of its
// first and last 100 frames, which shows whether adding a frame grows slower
// with the document. The test harness's waiting sleeps about 10 ms between
// passes of the event loop, and the import advances one timer tick or one
// decode report per pass, so the absolute figures are upper bounds (a bare
// 1 ms timer ticks 1000 times in 10 s here); the growth is the program's.
Item {
    id: root
    width: 1024
    height: 768

    readonly property string folder: CW.getMainTempDirectory() + "/bench-import"

    Item {
        id: qApp
        property bool isdarkMode: false
        property var settings: preferences
        signal progressValue(var value)
    }

    CWSettings {
        id: preferences
    }

    ProgressDialog {
        id: progressDialog
    }

    Component {
        id: gridComponent
        ImageGridView {
            width: root.width
            height: root.height
        }
    }

    Connections {
        target: CW
        function onImageImported(id) {
            if (testCase.grid)
                testCase.grid.importedUrl(id)
        }
    }

    TestCase {
        id: testCase
        name: "ImportBench"
        when: windowShown

        property var grid: null
        property var reached: []

        function benchmark_once_import_data() {
            return [
                { tag: "100 frames", frames: 100 },
                { tag: "1000 frames", frames: 1000 }
            ]
        }

        function benchmark_once_import(data) {
            const dir = root.folder + "-" + data.frames
            verify(qmlTestHelper.runProgram("mkdir", ["-p", dir]))
            verify(qmlTestHelper.runProgram("ffmpeg", ["-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                                      "testsrc=size=64x64:rate=100", "-frames:v", String(data.frames),
                                                      dir + "/f%04d.png"]))
            const urls = []
            for (let i = 1; i <= data.frames; ++i)
                urls.push("file://" + dir + "/f" + String(i).padStart(4, "0") + ".png")

            grid = createTemporaryObject(gridComponent, root)
            const marks = []
            const model = grid.viewModel
            const started = Date.now()
            model.countChanged.connect(function () {
                if (model.count % 100 === 0)
                    marks.push(Date.now() - started)
            })
            let extracted = -1
            grid.privateImportObjct.runningChanged.connect(function () {
                if (extracted < 0 && grid.privateImportObjct.running)
                    extracted = Date.now() - started
            })
            grid.importUrls(urls, -1)
            tryVerify(function () { return model.count === data.frames && !grid.privateImportObjct.running },
                      600000)
            const total = Date.now() - started
            const first = marks[0]
            const last = marks[marks.length - 1] - marks[marks.length - 2]
            console.log(data.tag + ": whole import " + total + " ms; extraction " + extracted
                        + " ms; first 100 frames " + (first - extracted)
                        + " ms; last 100 frames " + (marks.length > 1 ? last : first) + " ms")
            progressDialog.close()
        }
    }
}
