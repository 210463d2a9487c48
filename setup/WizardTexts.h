/*
 * Every fixed string the wizard shows is a compile-time character array. The two six-entry arrays
 * are looked up by TWizardPage number, so their order must follow that enum from PageWelcome 0 to
 * PageEnd 5.
 */
#pragma once
// The wizard's own texts, as the users of the setup have always seen them. Texts with %1
// are completed with the product name.

inline constexpr char kWelcomeTitleText[] = "Welcome to the %1 Setup Wizard";
inline constexpr char kWelcomeInstallText[] = "This will install %1 on your computer.";
// Adjacent literals are joined into one array, so the two halves become one paragraph, separated
// only by the space ending the first half.
inline constexpr char kWelcomeCloseAppsText[] =
    "It is strongly recommended that you close all other applications you have running before continuing. "
    "This will help prevent any conficts during the installation process.";
inline constexpr char kWelcomeContinueText[] = "Click Next to continue, or Cancel to exit Setup.";
inline constexpr char kEndFinishedText[] = "Setup has finished installing %1 on your computer. ";
inline constexpr char kEndDefaultText[] =
    "If you want the screensaver to become Windows default Screensaver Click the Following Option.";
inline constexpr char kEndSetDefaultText[] = "Set as Windows default Screen Saver.";
inline constexpr char kEndClickFinishText[] = "Click Finish to exit Setup.";
inline constexpr char kLicenseReadText[] =
    "Please read the following License Agreement. Use the scroll bar or press the Page Down key to view the rest "
    "of the agreement.";
inline constexpr char kLicenseAcceptText[] =
    "Do you accept all the terms of the preceding License Agreement? If you choose No, Setup will close. To "
    "install %1, you must accept this agreement.";
inline constexpr char kContinueText[] = "When you are ready to continue with Setup. Click Next.";
inline constexpr char kReadyText[] = "Setup is now ready to begin installing %1 on your computer.";
inline constexpr char kReadyClickInstallText[] =
    "Click Install to continue with the installation, or click Back if you want to review or change any settings.";

// Title and description of each page, by page number.
inline constexpr const char* kPageTitles[6] = {
    "", "License Agreement", "Infromation", "Ready to Install", "Information", "",
};
// Entries 0 and 5, for the welcome and end pages, are empty strings. Entry 3 holds %1 like
// kReadyText and needs the same completion before it is shown.
inline constexpr const char* kPageDescriptions[6] = {
    "",
    "Please read the following important information before continuing.",
    "Please read the following important information before continuing.",
    "Setup is now ready to begin installing %1 on your computer.",
    "Please read the following important information before continuing.",
    "",
};

// The question before anything is installed, and the question of the cancel button.
inline constexpr char kSetupTitle[] = "Setup";
// The %1 here also has to be completed before display, or the placeholder appears as is.
inline constexpr char kConfirmInstallText[] = "This will to install %1. Do you wish to continue?";
inline constexpr char kExitTitle[] = "Exit Setup";
// The embedded line breaks split the single message text into three lines inside one box.
inline constexpr char kExitText[] =
    "Setup is not complete. If you quit now, the Screensaver will not be installed.\n"
    "You may run the Setup program again at other time to complete the installation.\n"
    "Exit Setup?";
