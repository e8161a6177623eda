// Pop-ups shown as Qt dialogs.

#include "runtime/runtime.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace rt {

namespace {

// Converts by explicit length, so the view does not need to end in a null character.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

class QtPopups : public Popups {
  public:
    void message(std::string_view title, std::string_view text) override {
        QMessageBox::information(QApplication::activeWindow(), qs(title), qs(text));
    }
    bool confirm(std::string_view title, std::string_view text) override {
        // Only the Yes button gives true; No, or closing the box, gives false.
        return QMessageBox::question(QApplication::activeWindow(), qs(title), qs(text),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    std::string file_select(const FileRequest& r) override {
        // "*.txt;*.csv" lists several patterns, the first being the default.
        QString patterns = QString::fromStdString(r.pattern);
        // Example: "*.txt;*.csv" becomes "Files (*.txt *.csv);;All files (*)", while a single
        // "*.txt" stays as it is and becomes "*.txt;;All files (*)".
        patterns.replace(';', ' ');
        QString filter = (r.pattern.find(';') != std::string::npos ? "Files (" + patterns + ")" : patterns) +
                         ";;All files (*)";
        QString dir = QString::fromStdString(r.directory);
        QString path =
            r.save ? QFileDialog::getSaveFileName(QApplication::activeWindow(), qs(r.title), dir, filter)
                   : QFileDialog::getOpenFileName(QApplication::activeWindow(), qs(r.title), dir, filter);
        // A cancelled dialog returns an empty QString, so callers get an empty string.
        return path.toStdString();
    }
    void xy_graph(std::string_view title, const std::vector<double>& x,
                  const std::vector<double>& y) override {
        // Not modal: a mode loop that is waiting for the unit must not wait for the operator.
        auto* dlg = new QDialog(QApplication::activeWindow());
        // Nothing keeps the pointer, so closing the window deletes the dialog together with its
        // child plot and layout.
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->setWindowTitle(qs(title));
        dlg->resize(640, 420);
        auto* plot = new QCustomPlot(dlg);
        auto* layout = new QVBoxLayout(dlg);
        layout->addWidget(plot);
        QVector<double> xs(x.begin(), x.end()), ys(y.begin(), y.end());
        // The true flag tells the graph that the x values are already sorted, so it does not sort
        // them.
        plot->addGraph()->setData(xs, ys, true);
        plot->graph(0)->setPen(QPen(QColor(0, 0, 255)));
        plot->xAxis->setLabel("index");
        plot->yAxis->setLabel(qs(title));
        // Fits both axes to the data before the first draw; drag and zoom then work from that
        // range.
        plot->rescaleAxes();
        plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
        dlg->show();
    }
};

} // namespace

Popups* default_qt_popups() {
    // A function-local static: one instance, created on the first call and shared by every caller
    // that has not set its own pop-ups.
    static QtPopups p;
    return &p;
}

} // namespace rt
