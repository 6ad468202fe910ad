#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The program under test, as built.
QString Program() { return QString::fromUtf8(LEAFCRAFT_PROGRAM); }

// No display of any kind: what the program needs of one must fail.
QProcessEnvironment WithoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// The answers as the terminal shows them.
const char* const kHelp = R"(Usage: leafcraft [QT-OPTION]...
Write numbered series of WML 1.1 pages for WAP phones.

Leafcraft opens one window in which you type an author, a title and the text
of two or three cards; Save writes the page into the working directory as a
UTF-8 file named after the base name and the page number, such as index0.wml.
The program takes no arguments of its own and ignores any it does not know.

      --help     show this help and exit
      --version  show the version and exit

Qt's standard options work as in every Qt program, for example -style NAME,
-platform NAME, -reverse or -name NAME.

Manual: man leafcraft
Report bugs at: https://github.com/leafcraft/leafcraft/issues
)";

const char* const kVersion = R"(Leafcraft 1.1.0.0
Copyright (C) 2026 The Leafcraft authors
License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay) {
    struct Case {
        QStringList arguments;
        const char* output;
    };
    const Case cases[] = {
        {{"--help"}, kHelp},
        {{"--version"}, kVersion},
        // The first of the two counts; anything else is ignored.
        {{"notes.wml", "--version", "--help"}, kVersion},
        {{"-reverse", "--help", "--version"}, kHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess program;
        program.setProcessEnvironment(WithoutDisplay());
        program.start(Program(), c.arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()), QString::fromUtf8(c.output));
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardError()), "");
    }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        QProcess program;
        program.setProcessEnvironment(WithoutDisplay());
        program.setStandardOutputFile(QStringLiteral("/dev/full"));
        program.start(Program(), {QString::fromLatin1(option)});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        // Says why, on the channel that still works: the system's word for a full device.
        const QString said = QString::fromUtf8(program.readAllStandardError());
        const QString lead = QStringLiteral("leafcraft: cannot write to standard output: ");
        EXPECT_TRUE(said.startsWith(lead) && said.endsWith('\n') && said.size() > lead.size() + 1)
            << said.toStdString();
    }
}

// Where no display answers, whichever platform Qt is told to use, the program says so in one
// line and ends with exit code 1, not with Qt's abort.
TEST(CommandLine, WithoutADisplayItSaysSoAndEnds) {
    // A runtime folder without a compositor's socket in it.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    struct Case {
        const char* platform; // QT_QPA_PLATFORM, or none when empty
        const char* display;  // DISPLAY, or none when empty
        QStringList arguments;
    };
    const Case cases[] = {
        {"xcb", "", {}},
        // An X display that no server runs.
        {"xcb", ":64999", {}},
        {"wayland", "", {}},
        // Qt's own choice of platform.
        {"", "", {"notes.wml"}},
        {"", "", {"-platform", "xcb"}},
        // A platform that does not exist opens no display either.
        {"", "", {"-platform", "no-such-platform"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("QT_QPA_PLATFORM=") + c.platform + " DISPLAY=" + c.display + " " +
                     c.arguments.join(' ').toStdString());
        QProcessEnvironment environment = WithoutDisplay();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        if (*c.platform != '\0')
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        if (*c.display != '\0')
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(Program(), c.arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardError()),
                  "leafcraft: no display could be opened\n");
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()), "");
    }
}

// Qt's own options reach Qt: -platform gives the program a screen without a display, and Qt
// answers -style; the arguments the program does not know stop nothing. What Qt says while it
// opens the display (here of a setting it does not know) still reaches standard error.
TEST(CommandLine, QtsOptionsReachQt) {
    QProcess program;
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR_ROUNDING_POLICY"), QStringLiteral("Nosuch"));
    program.setProcessEnvironment(environment);
    program.setReadChannel(QProcess::StandardError);
    program.start(Program(), {"-platform", "offscreen", "-style", "no-such-style", "notes.wml",
                              "--unknown", "-reverse"});
    ASSERT_TRUE(program.waitForStarted(30000));
    QString errors;
    const QString styleAnswer = QStringLiteral("invalid style override 'no-such-style'");
    const QString policyAnswer = QStringLiteral("Unknown scale factor rounding policy: Nosuch");
    while (!(errors.contains(styleAnswer) && errors.contains(policyAnswer)) &&
           program.waitForReadyRead(30000))
        errors += QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(errors.contains(styleAnswer)) << errors.toStdString();
    EXPECT_TRUE(errors.contains(policyAnswer)) << errors.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running) << "exit code " << program.exitCode();
    program.kill();
    program.waitForFinished(30000);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
