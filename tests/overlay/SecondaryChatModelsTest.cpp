// The small chat and audio models: what they send, what a failure shows, and the microphone
// permission that Linux never asks about.
#include "fakes/FakeAiService.h"
#include "support/RunTask.h"

#include "features/overlay/AudioManager.h"
#include "features/overlay/ChatInputViewModel.h"
#include "features/overlay/ChatOverlayViewModel.h"

#include <gtest/gtest.h>

namespace {

TEST(ChatOverlayViewModelTest, SendsTheTextAsTypedAndAppendsTheAnswerOrTheErrorText)
{
    FakeAiService fake;
    ChatOverlayViewModel chat(fake.serviceFactory());
    chat.setCurrentMessage(QStringLiteral(" \n "));
    chat.sendMessage();
    EXPECT_TRUE(chat.messages().isEmpty());
    EXPECT_TRUE(fake.requests().isEmpty());

    fake.enqueue({FakeAiService::responsesText(QStringLiteral("r1"), {QStringLiteral("Hi there")}), FakeAiService::error(500, "{}")});
    chat.setCurrentMessage(QStringLiteral("  hello"));
    chat.sendMessage();
    EXPECT_TRUE(chat.currentMessage().isEmpty());
    EXPECT_TRUE(chat.isLoading());
    ASSERT_TRUE(waitFor([&] { return !chat.isLoading(); }));
    EXPECT_EQ(fake.lastRequest().json[QStringLiteral("input")].toString(), QStringLiteral("  hello"));
    EXPECT_FALSE(fake.lastRequest().json.contains(QStringLiteral("previous_response_id")));
    chat.setCurrentMessage(QStringLiteral("again"));
    chat.sendMessage();
    ASSERT_TRUE(waitFor([&] { return !chat.isLoading(); }));
    ASSERT_EQ(chat.messages().size(), 4);
    EXPECT_EQ(chat.messages()[0].content, QStringLiteral("  hello"));
    EXPECT_TRUE(chat.messages()[0].isUser);
    EXPECT_EQ(chat.messages()[1].content, QStringLiteral("Hi there"));
    EXPECT_EQ(chat.messages()[3].content, QStringLiteral("Sorry, I encountered an error. Please try again."));

    chat.clearChat();
    ASSERT_EQ(chat.messages().size(), 1);
    EXPECT_EQ(chat.messages()[0].content, QStringLiteral("Chat cleared. How can I help you today?"));
    EXPECT_FALSE(chat.messages()[0].isUser);
}

TEST(ChatInputViewModelTest, AFailedQuestionShowsTheErrorTextAsItsAnswer)
{
    FakeAiService fake;
    ChatInputViewModel chat(fake.serviceFactory());
    fake.enqueue(FakeAiService::error(500, "{}"));
    chat.setInputText(QStringLiteral("Why?"));
    chat.submitQuestion();
    EXPECT_EQ(chat.currentQuestion(), QStringLiteral("Why?"));
    EXPECT_FALSE(chat.showInput());
    ASSERT_TRUE(waitFor([&] { return !chat.isLoading(); }));
    EXPECT_TRUE(chat.showResponse());
    EXPECT_EQ(chat.currentResponse(), QStringLiteral("Sorry, I encountered an error. Please try again."));
    chat.clearResponse();
    EXPECT_TRUE(chat.showInput());
    EXPECT_TRUE(chat.currentQuestion().isEmpty());
}

TEST(ChatRecordsTest, MessagesAreEqualOnlyWithTheSameId)
{
    const ChatMessage message = ChatMessage::make(QStringLiteral("Hello"), true);
    const ChatMessage copy = message;
    EXPECT_EQ(message, copy);
    ChatMessage other = message;
    other.id = QUuid::createUuid();
    EXPECT_FALSE(message == other);
}

TEST(AudioManagerTest, TheStatusStaysUndeterminedAndARequestIsRefused)
{
    AudioManager audio;
    audio.checkPermissionStatus();
    EXPECT_EQ(audio.permissionStatus(), AudioManager::AudioPermissionStatus::Undetermined);
    EXPECT_FALSE(audio.hasPermission());
    EXPECT_FALSE(audio.errorMessage());
    ASSERT_TRUE(runVoidTask(audio.requestPermission()));
    EXPECT_EQ(audio.permissionStatus(), AudioManager::AudioPermissionStatus::Denied);
    EXPECT_EQ(audio.errorMessage(), QStringLiteral("Microphone access is required for voice chat functionality."));
}

} // namespace
