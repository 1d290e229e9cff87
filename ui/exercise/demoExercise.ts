import type { Exercise, Question } from "./types";

const englishMedium = { subject: "English", difficulty: "medium" } as const;

const DEMO_QUESTIONS: Question[] = [
  {
    ...englishMedium,
    id: "1",
    type: "single",
    knowledgePoint: "Relative pronoun which/that",
    content: "The book ___ I borrowed from the library is very interesting.",
    options: ["who", "which", "what", "whose"],
    correctAnswer: "which",
    explanation:
      "which/that is used for restrictive relative clauses when the antecedent is a thing (the book), functioning as the object in the clause.",
  },
  {
    ...englishMedium,
    id: "2",
    type: "single",
    knowledgePoint: "Relative pronoun whose",
    content: "The girl ___ father is a doctor studies very hard.",
    options: ["which", "who", "whose", "that"],
    correctAnswer: "whose",
    explanation:
      "whose indicates possession, equivalent to 'the girl's father', functioning as a determiner modifying father in the relative clause.",
  },
  {
    ...englishMedium,
    id: "3",
    type: "multiple",
    knowledgePoint: "Relative pronoun which/that",
    content: "Which relative words can introduce a restrictive clause modifying a thing? (Multiple choice)",
    options: ["that", "which", "what", "who"],
    correctAnswer: ["that", "which"],
    explanation:
      "Both that and which can refer to things and act as subject or object in the clause. 'what' cannot introduce relative clauses. 'who' is only for people.",
  },
  {
    ...englishMedium,
    id: "4",
    type: "fill",
    knowledgePoint: "Relative adverb where",
    content: "This is the school ___ I spent my childhood. (Fill in the relative word)",
    correctAnswer: "where",
    explanation:
      "where introduces a relative clause when the antecedent is a place noun (school), functioning as an adverbial of place.",
  },
  {
    ...englishMedium,
    id: "5",
    type: "short",
    knowledgePoint: "Relative pronoun who",
    content: "Combine using 'who':\nThe man is my teacher.\nThe man is wearing a blue shirt.",
    correctAnswer: "The man who is wearing a blue shirt is my teacher.",
    explanation: "who introduces a relative clause modifying a person, functioning as the subject in the clause.",
  },
];

/** The set the exercise screen opens when none is handed to it. */
export const DEMO_EXERCISE: Exercise = {
  id: "demo-1",
  title: "定语从句练习",
  subject: "English",
  topic: "Relative Clauses",
  difficulty: "medium",
  questionType: "single",
  questions: DEMO_QUESTIONS,
  createdAt: new Date().toISOString(),
};
